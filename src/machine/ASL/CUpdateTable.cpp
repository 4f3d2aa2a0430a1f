/*
 * Decides whether a listed application file should go onto the foot and builds its file name.
 * Reading the table fills m_versions with elements that this object owns; the two queries compare
 * their revisions with those the foot reports, as numbers or as four-digit text. isUpdateNecessary
 * leaves the list alone, while selectNewestUpdate deletes all but one element, so a later query
 * sees only that one. Both leave their choice in m_fileName.
 */
#include "machine/ASL/CUpdateTable.h"

#include "framework/TCSI/Assertion.h"
#include "machine/ASL/CKmtVersions.h"
#include "machine/ASL/TraceChannel.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace ASL {

namespace {

// The text that stands in place of a version when the foot has no valid application.
constexpr const char* kInvalid = "Invalid";
constexpr const char* kFootIsNewer = "Update not necessary: Software on KMT-foot is newer than the found software.";

// Reads at most two digits from position at and stops at the end or at the first other character:
// "12" gives 12, "7" gives 7, "x1" gives 0.
std::int32_t pairAt(const std::string& text, std::size_t at)
{
    std::int32_t number = 0;
    for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') break;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// AA.BB with four digits.
bool isWellFormed(const std::string& revision)
{
    // The separator itself is not looked at, so 01.23 and 01-23 both pass.
    return revision.size() == 5 && isDigit(revision[0]) && isDigit(revision[1]) && isDigit(revision[3]) &&
           isDigit(revision[4]);
}

// The revision without its separator: AABB.
std::string digitsOf(const std::string& revision)
{
    // Needs a well-formed revision, since substr throws when the text is shorter than three
    // characters; the callers check this first. "01.23" gives "0123".
    return revision.substr(0, 2) + revision.substr(3, 2);
}

}  // namespace

void CKmtVersionElement::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "KMTHardwarerevision", m_hardware);
    SERI::stream(c, "KMTBootloaderrevision", m_bootloader);
    SERI::stream(c, "KMTApplicationrevision", m_application);
}

CUpdateTable::CUpdateTable(CKmtVersions* footVersions) : m_footVersions(footVersions)
{
    // footVersion uses the pointer without a further test.
    QEL_ASSERT(footVersions != nullptr);
}

CUpdateTable::~CUpdateTable()
{
    clearVersions();
}

void CUpdateTable::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Date", m_date);
    SERI::stream(c, "Updatetablerevision", m_revision);
    // The table passes itself as the factory, so the elements of the list are made by create().
    SERI::stream(c, "Versions", m_versions, *this);
}

// The elements are owned through plain pointers, so those of an earlier read are deleted before
// new ones arrive.
SERI::IInputStreamer& CUpdateTable::readFrom(SERI::IInputStreamer& streamer)
{
    clearVersions();
    return IComplexType::readFrom(streamer);
}

// An unknown type name gives null. A created element that ends up in m_versions is deleted by this
// class.
SERI::IComplexType* CUpdateTable::create(const std::string& typeName)
{
    return typeName == CKmtVersionElement::kTypeName ? CKmtVersionElement::create() : nullptr;
}

void CUpdateTable::clearVersions()
{
    for (CKmtVersionElement* element : m_versions) delete element;
    m_versions.clear();
}

// Makes both notations comparable: "01.23" with separator and "0123" without both give 1 * 100 +
// 23 = 123.
std::int32_t CUpdateTable::revisionNumber(const std::string& text, bool separated)
{
    return pairAt(text, 0) * 100 + pairAt(text, separated ? 3 : 2);
}

// Asks sensor 0 first and sensor 1 only if the first has no version.
std::string CUpdateTable::footVersion(std::string (CKmtVersions::*getter)(std::int32_t) const) const
{
    std::string version = (m_footVersions->*getter)(0);
    return version.empty() ? (m_footVersions->*getter)(1) : version;
}

void CUpdateTable::nameFile(const CKmtVersionElement& element)
{
    m_fileName = "KMTApplication" + digitsOf(element.getApplicationRevision()) + ".hex";
}

// Takes the first fitting element in table order, not the newest. It must be newer than the
// installed application and match bootloader and hardware exactly: with 0120 installed, 01.20 is
// passed over and 01.21 is taken even if 01.30 follows.
bool CUpdateTable::isUpdateNecessary()
{
    const std::string application = footVersion(&CKmtVersions::getApplicationVersion);
    // An invalid application counts as 0, so any revision above 00.00 is newer.
    const std::int32_t installed = application == kInvalid ? 0 : revisionNumber(application, false);
    const std::int32_t bootloader = revisionNumber(footVersion(&CKmtVersions::getBootloaderVersion), false);
    const std::int32_t hardware = revisionNumber(footVersion(&CKmtVersions::getHardwareRevision), false);
    for (const CKmtVersionElement* element : m_versions) {
        if (!isWellFormed(element->getApplicationRevision())) continue;
        if (revisionNumber(element->getApplicationRevision(), true) <= installed) continue;
        if (revisionNumber(element->getBootloaderRevision(), true) != bootloader) continue;
        if (revisionNumber(element->getHardwareRevision(), true) != hardware) continue;
        nameFile(*element);
        trace(TCSI::Level::Warning, "Update is necessary. Update-File Name= ", m_fileName);
        return true;
    }
    return false;
}

bool CUpdateTable::selectNewestUpdate()
{
    // Deleting inside the predicate works because it is called exactly once for each element.
    std::erase_if(m_versions, [](CKmtVersionElement* element) {
        if (isWellFormed(element->getApplicationRevision())) return false;
        delete element;
        return true;
    });
    if (m_versions.empty()) {
        trace(TCSI::Level::Error, "KmtUpdateTable: no update file listed");
        return false;
    }
    // Compares the first two and drops the lower until one is left: of 01.10, 01.30 and 01.20
    // first 01.10 goes, then 01.20. For equal revisions the later one stays.
    while (m_versions.size() >= 2) {
        const bool secondLower = revisionNumber(m_versions[1]->getApplicationRevision(), true) <
                                 revisionNumber(m_versions[0]->getApplicationRevision(), true);
        const auto drop = m_versions.begin() + (secondLower ? 1 : 0);
        delete *drop;
        m_versions.erase(drop);
    }
    const CKmtVersionElement& newest = *m_versions.front();
    nameFile(newest);
    trace(TCSI::Level::Info, " Update-File found: ", m_fileName);
    const std::string foot = m_footVersions->getApplicationVersion(0);
    // Both texts have four digits, so comparing them as text orders them like numbers. An equal
    // revision is accepted too. kInvalid needs its own test because a letter sorts after the
    // digits and would look newer.
    if (foot <= digitsOf(newest.getApplicationRevision()) || foot == kInvalid) return true;
    // Only a foot newer than the file gets here. Without a bus the message is just traced, and the
    // result is false either way.
    if (MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance()) {
        if (MSBI::IMsgBus* bus = manager->getMsgBus()) bus->send(new MSBI::CMsgUIMessageBox(kFootIsNewer, ""));
    }
    trace(TCSI::Level::Error, "Message: ", kFootIsNewer);
    return false;
}

}  // namespace ASL
