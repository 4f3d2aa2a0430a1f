/*
 * Takes the trace controller's records as a snapshot, serves them as list rows and writes them to
 * a text file below the current parameter values. The two actions forward to doSnapshot and
 * writeSnapshot, which share the entry list: one refills it, the other writes what it holds.
 * create and terminate form a pair, since create takes a reference on the log itself that
 * terminate gives back.
 */
#include "ui/UICUtil/CUITraceLog.h"

#include <charconv>

#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceControlMgr.h"
#include "framework/TCSI/ITraceController.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IWriter.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICUtil {

namespace {

// Bounds the walk in writeSnapshot, which asks for the names at positions 0 to 705.
constexpr std::int32_t kCatalogueSize = 706;

std::string cut(const std::string& text)
{
    // A text of 60 bytes or fewer comes back whole.
    return text.substr(0, CUITraceLog::kMaxValueText);
}

// Writes the line and its CR LF; write errors are not looked at.
void writeLine(FSAI::IWriter& writer, const std::string& line)
{
    const std::string bytes = line + "\r\n";
    writer.write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

}  // namespace

CUITraceLog::CTraceEntry::CTraceEntry(TCS::CTraceRecord record) : m_record(std::move(record)) {}

UIF::IUIFTextProvider* CUITraceLog::CTraceEntry::getValueTextProvider()
{
    // Made on the first request and then kept; the row holds its own copy of the record, so a
    // later snapshot does not change the text.
    if (m_text.isNull()) m_text = new UIF::CUIFSimpleTextProvider(m_record.getPrefix().c_str(), true);
    return m_text.get();
}

bool CUITraceLog::CTraceEntry::isActive()
{
    return m_record.getLevel() == 1 || m_record.getLevel() == 2;
}

bool CUITraceLog::CTraceEntry::isSelected()
{
    return m_record.getLevel() == 3;
}

CUITraceLog::CActionDoSnapshot::CActionDoSnapshot(CUITraceLog* log) : m_log(log)
{
    QEL_ASSERT(log != nullptr);
}

void CUITraceLog::CActionDoSnapshot::execute(float)
{
    m_log->doSnapshot();
}

CUITraceLog::CActionWriteSnapshotToUSBStick::CActionWriteSnapshotToUSBStick(CUITraceLog* log) : m_log(log)
{
    QEL_ASSERT(log != nullptr);
}

void CUITraceLog::CActionWriteSnapshotToUSBStick::execute(float)
{
    m_log->writeSnapshot();
}

const char* CUITraceLog::levelPrefix(std::int32_t level)
{
    switch (level) {
    case 1: return "!!Fatal:  ";
    case 2: return "!!Error:  ";
    case 3: return "!Warning: ";
    default: return "Info:     ";
    }
}

std::string CUITraceLog::valueText(const PARI::CVariant& value)
{
    char number[32] = {};
    switch (value.getType()) {
    case PARI::CVariant::String: return cut(value.getString());
    case PARI::CVariant::Bool: return value.getBool() ? "true" : "false";
    case PARI::CVariant::Long: return std::to_string(value.getLong());
    case PARI::CVariant::Float: {
        // Two decimals, so 0.5 gives 0.50. to_chars writes no terminator, hence the string is
        // built up to the returned end.
        const auto end = std::to_chars(number, number + sizeof number, value.getFloat(), std::chars_format::fixed, 2).ptr;
        return std::string(number, end);
    }
    default: {
        std::string text;
        return cut(PARI::CVariant::toString(&value, text));
    }
    }
}

CUITraceLog::~CUITraceLog() = default;

bool CUITraceLog::create()
{
    m_doSnapshot = new CActionDoSnapshot(this);
    m_doSnapshot->addRef();
    m_writeSnapshot = new CActionWriteSnapshotToUSBStick(this);
    m_writeSnapshot->addRef();
    // Keeps the log alive until terminate, as both actions point back to it.
    addRef();
    return true;
}

void CUITraceLog::terminate()
{
    if (m_doSnapshot != nullptr) std::exchange(m_doSnapshot, nullptr)->release();
    if (m_writeSnapshot != nullptr) std::exchange(m_writeSnapshot, nullptr)->release();
    // Must stay last: this may be the final reference, and no member may be touched afterwards.
    release();
}

UIF::CUIFPresentationModel* CUITraceLog::getItemModel(float value)
{
    // Written as a negated range so that NaN is refused too. The cast below truncates: with three
    // entries, 2.9 gives row 2 and 3.0 gives null.
    if (!(value > -1.0f && value < static_cast<float>(m_entries.size()))) return nullptr;
    return new CTraceEntry(m_entries[static_cast<std::size_t>(static_cast<std::int32_t>(value))]);
}

void CUITraceLog::doSnapshot()
{
    // Emptied first, so without a manager or controller the list ends up empty, and the views are
    // still notified.
    m_entries.clear();
    if (TCSI::ITraceControlMgr* manager = TCSI::getTraceControlMgr()) {
        if (TCSI::ITraceController* controller = manager->getTraceController()) controller->logSnapshot(m_entries);
    }
    notifyAll();
}

void CUITraceLog::writeSnapshot()
{
    // Existing entries are written as they stand, so the file matches the list on show.
    if (m_entries.empty()) doSnapshot();
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return;
    MMU::CRcPtr<FSAI::IWriter> writer(files->openWriter(kFileName, true));
    if (writer.isNull() || !writer->isGood()) return;
    std::vector<std::string> lines{"*** Params Begin ***"};
    for (std::int32_t position = 0; position < kCatalogueSize; ++position) {
        const char* name = PARI::CParamInfo::getNameByPosition(position);
        const std::int32_t id = PARI::CParamInfo::getId(name);
        // A name that resolves to no id leaves no line.
        if (id == -1) continue;
        const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
        // Asks with the same arguments as getValue below, whose result is dereferenced.
        if (!PARI::CParameter::hasValueConst(parameter, PARI::CParameter::Temp, true)) continue;
        lines.push_back(std::string(name) + ": " + valueText(*parameter->getValue(PARI::CParameter::Temp, true)));
    }
    lines.emplace_back("*** Params End ***");
    for (const std::string& line : lines) writeLine(*writer.get(), line);
    for (const TCS::CTraceRecord& record : m_entries) writeLine(*writer.get(), levelPrefix(record.getLevel()) + record.getPrefix());
}

}  // namespace UICUtil
