/*
 * Carries one parameter write from the request's payload to its reply. The static entry first
 * sweeps the pending list, then builds a watcher whose constructor already parses, checks and asks
 * for the change. From there the watcher waits for whichever message comes first, the parameter's
 * announcement or the timer, and both end in finish. That method only marks the watcher done and
 * leaves its deletion to a later sweep, so it never destroys the object whose callback it is
 * running in.
 */
#include "machine/BCP/CBCP_SP_ChangeParam.h"

#include <list>
#include <memory>
#include <type_traits>

#include "framework/UTIL/StringUtil.h"
#include "machine/BCP/AnnouncedValues.h"
#include "machine/BCP/CBCP_SP.h"
#include "machine/BCP/Packages.h"
#include "machine/BCP/TraceChannel.h"
#include "parameters/PARI/CParamInfo.h"
#include "serialisation/SERI/ScanNumber.h"

namespace BCP {

namespace Level = TCSI::Level;

namespace {

// Ids from 1 to this value count as known; the catalogue's name and type are looked up only after
// that check.
constexpr std::int32_t kLastChangeableParameterId = 706;

// The list owns the watchers, so erasing an entry also runs the destructor that drops its
// subscription.
std::list<std::unique_ptr<CBCP_SP_ChangeParam>>& pendingList()
{
    static std::list<std::unique_ptr<CBCP_SP_ChangeParam>> list;
    return list;
}

// The announced value equals the new one (as bool, long or 32-bit float).
template <class T>
bool isAlreadySet(std::int32_t id, T wanted)
{
    const CAnnouncedValue announced(id);
    // Without an announced scalar there is nothing to compare, so the value counts as different
    // and the change is asked for.
    if (announced.value == nullptr || !announced.value->isScalar()) return false;
    if constexpr (std::is_same_v<T, bool>) return announced.value->getBool() == wanted;
    if constexpr (std::is_same_v<T, std::int32_t>) return announced.value->getLong() == wanted;
    if constexpr (std::is_same_v<T, float>) return announced.value->getFloat() == wanted;
}

}  // namespace

void CBCP_SP_ChangeParam::request(const PackagePtr& package)
{
    // The sweep comes before the insertion, which keeps at most one open watcher per id. A watcher
    // that was answered inside its constructor is still stored, already done, and leaves with the
    // next sweep.
    if (!isFree(*package.get())) return;
    pendingList().push_back(std::make_unique<CBCP_SP_ChangeParam>(package));
}

bool CBCP_SP_ChangeParam::isFree(const BCPI::CBCPPackage& request)
{
    // The id comes as two 7-bit halves, high half first: bytes 5 and 66 give 5 * 128 + 66 = 706.
    const std::int32_t id = request.getPayloadByte(3) * 128 + request.getPayloadByte(4);
    bool free = true;
    auto& list = pendingList();
    // The loop goes on after a match so that every answered watcher is purged in the same pass.
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->isDone()) {
            it = list.erase(it);
            continue;
        }
        if ((*it)->getId() == id) {
            free = false;
            if ((*it)->isKnownId()) {
                traceLine(Level::Warning, "SP:writeParameter: ", PARI::CParamInfo::getName(id), " already pending");
            } else {
                traceLine(Level::Error, "SP:writeParameter: unknown ID already pending");
            }
        }
        ++it;
    }
    return free;
}

void CBCP_SP_ChangeParam::deleteAll()
{
    pendingList().clear();
}

std::size_t CBCP_SP_ChangeParam::getListSize()
{
    return pendingList().size();
}

// The id is read through m_request, because the parameter has been moved from by then; this relies
// on m_request being declared before m_id.
CBCP_SP_ChangeParam::CBCP_SP_ChangeParam(PackagePtr request)
    : m_request(std::move(request)), m_id(m_request->getPayloadByte(3) * 128 + m_request->getPayloadByte(4))
{
    start();
}

CBCP_SP_ChangeParam::~CBCP_SP_ChangeParam()
{
    // Matters for a watcher deleted while still open, as by deleteAll; finish clears the flag, so
    // nothing is unsubscribed twice.
    if (m_subscribed) PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(m_id, false);
}

bool CBCP_SP_ChangeParam::isKnownId() const
{
    return m_id >= 1 && m_id <= kLastChangeableParameterId;
}

void CBCP_SP_ChangeParam::start()
{
    if (!isKnownId()) {
        traceLine(Level::Error, "SP:writeParameter invalid Parameter ID: ", m_id);
        return finish(false);
    }
    // With no receiver for the change nothing would be announced, so the request fails now instead
    // of after the time-out.
    if (PARI::CMsgPARChangeParameter::getReceiverCount(m_id) == 0) return finish(false);
    const char* name = PARI::CParamInfo::getName(m_id);
    // Five bytes precede the text: session id, command and parameter id. A payload of 7 bytes
    // leaves 2 characters.
    const std::int32_t length = payloadLength(*m_request.get()) - 5;
    if (length < 1) {
        traceLine(Level::Error, "SP:writeParameter: ", name, " has empty value");
        return finish(false);
    }
    std::string text;
    for (std::int32_t i = 0; i < length; ++i) {
        const std::uint8_t byte = m_request->getPayloadByte(5 + i);
        if (byte == 0) break;
        text += static_cast<char>(byte);
    }
    traceLine(Level::Info, "SP:writeParameter: ", name, " value: ", UTIL::printable(text),
              " SessionId: ", CBCP_SP::sessionId(*m_request.get()));
    const auto already = [this] {
        traceLine(Level::Info, "SP:writeParameter: value is already set");
        finish(true);
    };
    switch (PARI::CParamInfo::getType(m_id)) {
    case 1: {
        // Only a leading '0' means false. "1", "true" and a text emptied by a zero first byte all
        // mean true.
        const bool value = text.empty() || text.front() != '0';
        if (isAlreadySet(m_id, value)) return already();
        return change([&] { sendBool(m_id, value); });
    }
    case 2: {
        std::int32_t value = 0;
        if (!SERI::scanLong(text, 0, value)) return finish(false);
        if (isAlreadySet(m_id, value)) return already();
        return change([&] { sendLong(m_id, value); });
    }
    case 3: {
        float value = 0.0f;
        if (!SERI::scanFloat(text, value)) return finish(false);
        if (isAlreadySet(m_id, value)) return already();
        return change([&] { sendFloat(m_id, value); });
    }
    case 4:
        return change([&] {
            PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(
                MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(m_id, new PARI::CVariant(text))));
        });
    default: return finish(false);
    }
}

template <class Send>
void CBCP_SP_ChangeParam::change(Send send)
{
    // Subscription, flag and timer are in place before the request goes out, so an announcement
    // that came while send is still running would be received and finish could undo them.
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(m_id, true);
    m_subscribed = true;
    startOnce(timeoutMs);
    send();
}

void CBCP_SP_ChangeParam::receive(const PARI::CMsgPARParameterChanged&)
{
    finish(true);
}

void CBCP_SP_ChangeParam::receive(const MSGI::CMsgTimer&)
{
    traceLine(Level::Error, "SP:writeParameter: failed with timeout");
    finish(false);
}

void CBCP_SP_ChangeParam::finish(bool success)
{
    // The announcement and the time-out can both arrive; the first one decides the reply.
    if (m_done) return;
    if (m_subscribed) PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(m_id, false);
    m_subscribed = false;
    stop();
    const std::int32_t session = CBCP_SP::sessionId(*m_request.get());
    if (success) {
        traceLine(Level::Info, "SP:writeParameter: ", PARI::CParamInfo::getName(m_id), " changed successfully.",
                  " SessionID: ", session);
    } else if (isKnownId()) {
        traceLine(Level::Error, "SP:writeParameter: ", PARI::CParamInfo::getName(m_id), " failed", " SessionID: ",
                  session);
    } else {
        traceLine(Level::Error, "SP:writeParameter: ", "unknown ID", " failed");
    }
    BCPI::CMsgBCPPackage::CMsgBCPPackageSender::send(CBCP_SP::makeReply(*m_request.get(), success));
    m_done = true;
}

}  // namespace BCP
