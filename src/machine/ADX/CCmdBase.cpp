/*
 * Carries what the commands share: the life and single ending of a command, the parsing of its
 * request items, and helpers for paths and status replies. A derived constructor runs readItems
 * over the request; later finish or complete leads to end, which lets only the first call through
 * to the done callback. Holds are counted, and the last release deletes the command. Two
 * process-wide counters follow the bytes held by requests and replies, so each change of a
 * command's own share has to be matched there.
 */
#include "machine/ADX/CCmdBase.h"

#include <algorithm>
#include <atomic>

#include "machine/ADX/AdxContent.h"
#include "machine/ADX/CADXRequestReader.h"
#include "machine/ADX/CommandCallbacks.h"
#include "machine/ADX/TraceChannel.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "serialisation/SERI/CUtilities.h"

namespace ADX {

namespace {

constexpr std::int32_t kSewCombinationNumber = 43;
constexpr std::int32_t kEbyIsFontFile = 46;
constexpr std::int32_t kEbyDesignColorInformation = 79;
constexpr std::int32_t kSewDesignVersion = 168;

bool keepsItsCase(const std::string& part)
{
    return part == "MyDesign" || part == "EbyAlphabets" || part == "Motifs";
}

std::atomic<std::size_t> s_requestBytes{0};
std::atomic<std::size_t> s_replyBytes{0};

}  // namespace

CCmdBase::CCmdBase(const CReaderPtr& reader)
    : m_reader(reader), m_request(static_cast<CADXRequestReader*>(m_reader.get()))
{
    // A negative size counts as 0; converted directly to an unsigned type it would become a huge
    // number.
    if (m_request != nullptr) m_requestBytes = static_cast<std::size_t>(std::max(m_request->getMessageSize(), 0));
    s_requestBytes += m_requestBytes;
}

CCmdBase::~CCmdBase()
{
    s_requestBytes -= m_requestBytes;
    s_replyBytes -= m_replyBytes;
}

std::size_t CCmdBase::getRequestBytesHeld()
{
    return s_requestBytes.load();
}

std::size_t CCmdBase::getReplyBytesHeld()
{
    return s_replyBytes.load();
}

void CCmdBase::setReplyBytesHeld(std::size_t bytes)
{
    // The new share is added before the old one goes, so the unsigned total does not dip below
    // zero on the way. With a total of 100, all from this command, a change to 40 runs 100, 140,
    // 40.
    s_replyBytes += bytes;
    s_replyBytes -= m_replyBytes;
    m_replyBytes = bytes;
}

const std::string& CCmdBase::getReplyHeader()
{
    static const std::string error = "error";
    return error;
}

void CCmdBase::setDoneCallback(IAdxDoneCallback* callback)
{
    std::lock_guard lock(m_finishLock);
    // Once discard has marked the command, a callback set late is ignored.
    if (!m_abandoned) m_doneCallback = callback;
}

void CCmdBase::writeResponseStream(const CWriterPtr&) {}

void CCmdBase::finish(int errorCode)
{
    end(errorCode == 0, errorCode);
}

void CCmdBase::complete(bool success)
{
    end(success, 0);
}

// m_finishLock is not recursive, so commandDone must not call finish, discard or isAbandoned on
// this command in the same thread.
void CCmdBase::end(bool success, std::int32_t code)
{
    // The callback is made under the lock, so that none comes once the command is given up.
    std::lock_guard lock(m_finishLock);
    if (m_finished) return;
    m_finished = true;
    // A code of 0 leaves an earlier setErrorCode in place, so complete(false) still reports the
    // reason stored before.
    if (code != 0) m_errorCode = code;
    if (m_doneCallback != nullptr) m_doneCallback->commandDone(success, m_sequence);
}

void CCmdBase::hold()
{
    m_holds.fetch_add(1, std::memory_order_relaxed);
}

void CCmdBase::release()
{
    // Acquire and release ordering lets the deleting thread see what the other holders wrote
    // before they let go.
    if (m_holds.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void CCmdBase::discard(CCmdBase* command)
{
    if (command == nullptr) return;
    {
        std::lock_guard lock(command->m_finishLock);
        command->m_abandoned = true;
        command->m_doneCallback = nullptr;
    }
    // The lock's block has to be closed by now, since this release may delete the command together
    // with its mutex.
    command->release();
}

bool CCmdBase::isAbandoned() const
{
    std::lock_guard lock(m_finishLock);
    return m_abandoned;
}

void CCmdBase::setCatalogFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    if (m_catalogFolder.isNull()) m_catalogFolder = folder;
}

void CCmdBase::releaseRequest()
{
    s_requestBytes -= m_requestBytes;
    // Set to 0 so that the destructor does not subtract the same bytes again. m_request points
    // into what m_reader holds and is cleared with it.
    m_requestBytes = 0;
    m_request = nullptr;
    m_reader = CReaderPtr(nullptr);
}

void CCmdBase::skipRequest()
{
    if (m_request != nullptr) m_request->setCurrentPos(m_messageSize);
}

bool CCmdBase::isRequestWellFormed() const
{
    return m_request == nullptr || !m_request->isMalformed();
}

std::string CCmdBase::statusReply(bool ok, std::int32_t code)
{
    return makeContent("Status", CBody().boolean("Result", ok).integer("Message", code));
}

// An item is a tag length, the tag, a value length and the value. "ObjectId" with a 4-byte value
// takes 4 + 8 + 4 + 4 = 20 bytes off remaining.
void CCmdBase::readItems(std::uint32_t bodyLength,
                         const std::function<EItem(const std::string& tag, std::uint32_t length)>& item)
{
    if (m_request == nullptr) return;
    CADXRequestReader& reader = *m_request;
    std::int64_t remaining = bodyLength;
    if (remaining > reader.getBytesLeft()) {
        reader.setMalformed("a body longer than its frame");
        return;
    }
    while (remaining > 0 && reader.isGood()) {
        std::uint32_t tagLength = 0;
        std::uint32_t valueLength = 0;
        // The two length words need 8 bytes. Subtracting them from the 64-bit remaining, rather
        // than adding to tagLength, keeps a huge length from wrapping past the check.
        if (remaining < 8 || !reader.readUInt32(tagLength) || tagLength > remaining - 8) {
            reader.setMalformed("an item beyond its body");
            return;
        }
        const std::string tag = reader.readText(tagLength);
        if (!reader.readUInt32(valueLength) || valueLength > remaining - 8 - tagLength) {
            reader.setMalformed("the value of the item " + tag + " beyond its body");
            return;
        }
        remaining -= 8 + static_cast<std::int64_t>(tagLength) + valueLength;
        const int start = reader.getCurrentPos();
        const EItem outcome = item(tag, valueLength);
        if (outcome == EItem::Stop) return;
        // Moves to the value's end however much the handler read, which skips unknown items and
        // leaves the request just behind the body after the last one. Stop returns before this, so
        // the position then stays where the handler left it.
        reader.setCurrentPos(start + static_cast<int>(valueLength));
    }
}

std::string CCmdBase::readValueText(std::uint32_t length)
{
    return m_request->readText(length);
}

bool CCmdBase::readValueInt(std::uint32_t length, std::int32_t& value)
{
    std::uint32_t bits = 0;
    // The length is tested first, so a value of the wrong size is left unread.
    if (length != 4 || !m_request->readUInt32(bits)) return false;
    value = static_cast<std::int32_t>(bits);
    return true;
}

CCmdBase::EItem CCmdBase::readIdItem(std::uint32_t length, std::int32_t& id, bool& stopped)
{
    if (readValueInt(length, id)) return EItem::Taken;
    setErrorCode(ErrorCode::kBadIdLength);
    stopped = true;
    return EItem::Stop;
}

std::string CCmdBase::toUpper(std::string text)
{
    SERI::CUtilities::toUpper(text);
    return text;
}

// "mydesign/rose" becomes "MYDESIGN/ROSE", while "MyDesign/rose" becomes "MyDesign/ROSE": only the
// part before the first slash can keep its case.
void CCmdBase::adjustPath(std::string& path)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdBase::adjustPath orig <", path, ">");
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) {
        if (!keepsItsCase(path)) path = toUpper(path);
    } else {
        std::string first = path.substr(0, slash);
        if (!keepsItsCase(first)) first = toUpper(first);
        path = first + "/" + toUpper(path.substr(slash + 1));
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CCmdBase::adjustPath new  <", path, ">");
}

// "A//B/" becomes "A/B", and a lone "/" becomes empty.
void CCmdBase::normalizePath(std::string& path)
{
    std::string normal;
    normal.reserve(path.size());
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == '/' && !normal.empty() && normal.back() == '/') continue;
        normal += c;
    }
    if (!normal.empty() && normal.back() == '/') normal.pop_back();
    path = std::move(normal);
}

std::string CCmdBase::getDesignType(const PCC::CCatalogNode& entry)
{
    // The first rule that fits wins. A font property that is present but false falls through to
    // the tests below, and the name is compared in upper case, so "rose.exp" is a design too.
    if (const auto font = entry.getProperty(kEbyIsFontFile); !font.isNull()) {
        const PARI::CVariant* value = font->getValue(PARI::CParameter::Temp, true);
        if (value != nullptr && value->isScalar() && value->getBool()) return "alphabet";
    }
    const std::string name = toUpper(entry.getName());
    if (entry.hasProperty(kEbyDesignColorInformation) || (name.size() >= 4 && name.compare(name.size() - 4, 4, ".EXP") == 0)) {
        return "design";
    }
    if (entry.hasProperty(kSewDesignVersion) || entry.hasProperty(kSewCombinationNumber)) return "stiches";
    return "unknown";
}

}  // namespace ADX
