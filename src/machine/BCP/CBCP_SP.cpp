/*
 * Answers the accessory's requests to read a parameter, write one or run a script. A request
 * begins with a two-byte session number and a command byte; the reply repeats the session, so that
 * the accessory can match it, and sets a bit in the command. Reads are answered at once, writes
 * are handed on, and a script that loads is answered when its callback object reports the result.
 * The callbacks are kept in a shared set until they delete themselves or are deleted together.
 */
#include "machine/BCP/CBCP_SP.h"

#include <set>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/UTIL/StringUtil.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "machine/BCP/AnnouncedValues.h"
#include "machine/BCP/CBCPLogger.h"
#include "machine/BCP/CBCP_SP_ChangeParam.h"
#include "machine/BCP/Packages.h"
#include "machine/BCP/ScriptNames.h"
#include "machine/BCP/TraceChannel.h"
#include "parameters/PARI/CParamInfo.h"
#include "system/SYMI/RunModes.h"

namespace BCP {

namespace Level = TCSI::Level;

namespace {

constexpr std::int32_t kNeedleZPositionTop = 21;
constexpr std::int32_t kUpperThreadInserted = 34;
constexpr std::int32_t kLowerThreadInserted = 36;
constexpr std::int32_t kPresserFootIsUp = 54;
constexpr std::int32_t kFeedDogIsUp = 55;
constexpr std::int32_t kLastParameterId = 706;

void refuse()
{
    traceLine(Level::Error, "SP Protocol is not valid");
}

// The callbacks whose scripts still run, so that the link's end can delete them.
std::set<CBCP_SP::CScriptCB*>& liveCallbacks()
{
    static std::set<CBCP_SP::CScriptCB*> callbacks;
    return callbacks;
}

}  // namespace

void CBCP_SP::handle(const PackagePtr& package)
{
    // A request refused here gets no reply, just the Error line. The length is tested before the
    // bytes are looked at.
    if (package.isNull() || !package->isValid() || payloadLength(*package.get()) < 3 || !isSevenBit(*package.get(), 0, 2)) {
        return refuse();
    }
    switch (package->getPayloadByte(2)) {
    case ReadParameter:
    case WriteParameter:
        // Both need the id.
        if (payloadLength(*package.get()) < 5 || !isSevenBit(*package.get(), 3, 4)) return refuse();
        if (package->getPayloadByte(2) == ReadParameter) {
            readParameter(*package.get());
        } else {
            writeParameter(package);
        }
        return;
    case ExecuteScript: return executeScript(package);
    default: return;
    }
}

std::int32_t CBCP_SP::sessionId(const BCPI::CBCPPackage& request)
{
    // Two seven-bit digits: 0x02 0x05 is session 261, which makeReply splits into the same two
    // bytes again.
    return request.getPayloadByte(0) * 128 + request.getPayloadByte(1);
}

BCPI::CBCPPackage* CBCP_SP::makeReply(const BCPI::CBCPPackage& request, bool success, const std::string* valueText)
{
    const std::int32_t session = sessionId(request);
    Bytes payload;
    // Five fixed bytes: two for the session, then the command, the result and the closing zero of
    // the text. A null valueText leaves text and zero out, an empty one still sends the zero.
    payload.reserve(5 + (valueText != nullptr ? valueText->size() : 0));
    payload.push_back(static_cast<std::uint8_t>(session / 128));
    payload.push_back(static_cast<std::uint8_t>(session % 128));
    payload.push_back(static_cast<std::uint8_t>(request.getPayloadByte(2) | 0x40));
    payload.push_back(success ? 0 : 1);
    if (valueText != nullptr) {
        payload.insert(payload.end(), valueText->begin(), valueText->end());
        payload.push_back(0);
    }
    return makeMachinePackage(kProtocolSp, request.getValue45(), payload);
}

std::string CBCP_SP::valueTextOf(std::int32_t id)
{
    std::string text;
    if (id < 1 || id > kLastParameterId) return text;
    const CAnnouncedValue announced(id);
    PARI::CVariant::toString(announced.value, text);
    // Quotation marks around a text are taken off: "Abc" goes out as Abc. The second test for
    // empty covers a text that was a single quotation mark.
    if (!text.empty() && text.front() == '"') {
        text.erase(0, 1);
        if (!text.empty() && text.back() == '"') text.pop_back();
    }
    return text;
}

std::uint8_t CBCP_SP::statusFlags()
{
    using CCVI::CMsgCCVConditionItemStateChanged;
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    std::uint8_t flags = 0;
    if (CMsgCCVConditionItemStateChanged::isFulfilled(kNeedleZPositionTop)) flags |= Needle;
    if (announcedBool(kPresserFootIsUp)) flags |= Foot;
    if (CMsgCCVConditionItemStateChanged::isFulfilled(kUpperThreadInserted)) flags |= UThread;
    if (CMsgCCVConditionItemStateChanged::isFulfilled(kLowerThreadInserted)) flags |= LThread;
    // Set in submodes other than InterfaceSerial, so the accessory sees a free machine in that one
    // alone.
    if (subMode != SYMI::InterfaceSerial) flags |= Busy;
    if (USSI::CMsgUSSState::getLastActive()) flags |= SafetyCircuit;
    if (announcedBool(kFeedDogIsUp)) flags |= FeedDog;
    return flags;
}

void CBCP_SP::readParameter(const BCPI::CBCPPackage& package)
{
    // Bytes 5 and 66 give 5 * 128 + 66 = 706, the last id valueTextOf looks up. Id 0 asks for the
    // status flags; an id above 706 is still answered as a success, with an empty text.
    const std::int32_t id = package.getPayloadByte(3) * 128 + package.getPayloadByte(4);
    const std::int32_t session = sessionId(package);
    std::string valueText;
    if (id != 0) {
        const bool known = id >= 1 && id <= kLastParameterId;
        traceLine(Level::Info, "SP:readParameter: ", known ? PARI::CParamInfo::getName(id) : "Undefined ParamID",
                  " SessionId: ", session);
        valueText = valueTextOf(id);
        traceLine(Level::Info, "SP:Value ", valueText);
    } else {
        readStatusFlags(package, valueText);
    }
    sendPackage(makeReply(package, true, &valueText));
}

void CBCP_SP::readStatusFlags(const BCPI::CBCPPackage& package, std::string& valueText)
{
    traceLine(Level::Warning, "SP:readParameter: StatusFlags SessionID: ", sessionId(package));
    CBCPLogger::log("Read Statusflags");
    const std::uint8_t flags = statusFlags();
    const auto bit = [flags](std::uint8_t mask) { return static_cast<std::int32_t>((flags & mask) != 0); };
    traceLine(Level::Warning, "SP:Value Needle ", bit(Needle), " Foot ", bit(Foot), " UThread ", bit(UThread),
              " LThread ", bit(LThread), " Busy ", bit(Busy), " SafetyCircuit ", bit(SafetyCircuit), " Drive ",
              bit(Drive), " FeedDog ", bit(FeedDog));
    // Sent as decimal digits, not as a raw byte: flags of 5 become the text 5.
    valueText = std::to_string(flags);
}

void CBCP_SP::writeParameter(const PackagePtr& package)
{
    CBCP_SP_ChangeParam::request(package);
}

void CBCP_SP::executeScript(const PackagePtr& package)
{
    std::string name;
    // The name starts after session and command and ends at a zero byte or with the payload, so
    // the zero may be missing.
    for (std::int32_t i = 3; i < payloadLength(*package.get()); ++i) {
        const std::uint8_t byte = package->getPayloadByte(i);
        if (byte == 0) break;
        name += static_cast<char>(byte);
    }
    std::string path;
    if (!scriptPathOf(name, path)) {
        traceLine(Level::Error, "SP: script name refused: ", UTIL::printable(name));
        sendPackage(makeReply(*package.get(), false));
        return;
    }
    traceLine(Level::Info, "SP: execute script: ", path);
    CBCPLogger::log(path.c_str());
    auto* executer = new CMDI::CCmdExecuter;
    if (executer->loadScript(path)) {
        // No reply yet: the callback keeps the request and the path, and sendResult answers with
        // them later.
        executer->execute(new CScriptCB(package, path), true);
        return;
    }
    UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(std::int32_t(1), "Failed to load script: " + path);
    // With no script to wait for, the callback is made just to send the failure, and deletes
    // itself in doing so.
    executer->terminate();
    (new CScriptCB(package, path))->sendResult(false);
}

// The completion of a script

CBCP_SP::CScriptCB::CScriptCB(PackagePtr request, std::string path)
    : m_request(std::move(request)),
      m_path(std::move(path)),
      m_traceChannel(std::make_unique<TCSI::CTraceChannel>("BCP_SP", Level::Warning))
{
    liveCallbacks().insert(this);
}

CBCP_SP::CScriptCB::~CScriptCB()
{
    // Lets deleteAll come to its end: it deletes the first entry until the set is empty, and this
    // erase is what shortens the set. Callbacks deleted that way send no reply.
    liveCallbacks().erase(this);
}

void CBCP_SP::CScriptCB::sendResult(bool success)
{
    if (success) {
        QEL_TRACE(*m_traceChannel, Level::Info, TCSI::Category::Default, "Script: ", m_path, " finished successfully");
    } else {
        QEL_TRACE(*m_traceChannel, Level::Error, TCSI::Category::Default, "Script: ", m_path, " failed");
    }
    BCPI::CMsgBCPPackage::CMsgBCPPackageSender::send(makeReply(*m_request.get(), success));
    // Must stay the last statement, as the members are gone after it; the object therefore has to
    // come from new, and sendResult may be called once.
    delete this;
}

void CBCP_SP::CScriptCB::deleteAll()
{
    while (!liveCallbacks().empty()) delete *liveCallbacks().begin();
}

}  // namespace BCP
