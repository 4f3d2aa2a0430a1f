/*
 * Answers packages sent to the machine and runs a script for each connected application. A package
 * passes an address check and goes to a handler that lives for that one call. Connection messages
 * become events of a CAppScript, whose statechart starts and aborts a command executer; the
 * executer's end comes back as a callback and is posted as an event again. The script objects stay
 * in the interpreter's list until it is destroyed, so a reconnect meets the same statechart.
 */
#include "machine/BCP/CBCPInterpreter.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "machine/BCP/BCPEvents.h"
#include "machine/BCP/CBCPLogger.h"
#include "machine/BCP/CBCP_CMP.h"
#include "machine/BCP/CBCP_SP.h"
#include "machine/BCP/CBCP_SP_ChangeParam.h"
#include "machine/BCP/Packages.h"
#include "machine/BCP/ScriptNames.h"
#include "machine/BCP/TraceChannel.h"

namespace BCP {

namespace Level = TCSI::Level;

// The interpreter

CBCPInterpreter::CBCPInterpreter(OXF::OMThread* scriptThread)
    : BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver(NotSubscribed{}),
      BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedReceiver(NotSubscribed{}),
      MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver(NotSubscribed{}),
      m_scriptThread(scriptThread)
{
    QEL_ASSERT(scriptThread != nullptr);
    // Its own packages are for the accessory.
    BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver::setPairedSender(
        static_cast<BCPI::CMsgBCPPackage::CMsgBCPPackageSender*>(this));
    // Subscribed only after the paired sender is set, since packages may arrive from here on; the
    // bases were therefore built with NotSubscribed.
    BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver::subscribe();
    BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedReceiver::subscribe();
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver::subscribe();
}

// Unsubscribes first, so that no message can make a new handler or script while the existing ones
// are being removed.
CBCPInterpreter::~CBCPInterpreter()
{
    BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver::unsubscribe();
    BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedReceiver::unsubscribe();
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver::unsubscribe();
    // The scripts' clients hear nothing more.
    CMDI::CCmdExecuter::deleteAllOnCallingThread();
    // The executers got these scripts as callbacks in runScript, so they are deleted first.
    m_scripts.clear();
    CBCP_SP::CScriptCB::deleteAll();
    CBCP_SP_ChangeParam::deleteAll();
}

void CBCPInterpreter::receive(const BCPI::CMsgBCPPackage& message)
{
    const MMU::CRcPtr<BCPI::CBCPPackage> package = message.getPackage();
    // Null, invalid and foreign packages end here without an answer.
    if (package.isNull() || !package->isValid() || package->getValue67() != kMachineAddress) return;
    const std::int32_t protocolId = package->getProtocolId();
    std::unique_ptr<CBCPHandler> handler;
    if (protocolId == kProtocolCmp) {
        handler = std::make_unique<CBCP_CMP>();
    } else if (protocolId == kProtocolSp) {
        handler = std::make_unique<CBCP_SP>();
    } else {
        traceLine(Level::Error, "Unknown ProtocolID: ", protocolId, " received");
        // The answer goes to the address the package came from, under the CMP protocol whatever id
        // the package carried.
        BCPI::CMsgBCPPackage::CMsgBCPPackageSender::send(
            makeMachinePackage(kProtocolCmp, package->getValue45(), Bytes{0x12}));
        return;
    }
    handler->handle(package);
}

void CBCPInterpreter::receive(const BCPI::CMsgBCPAppConnected& message)
{
    const std::string app = message.getApp();
    // The name becomes the front part of a script path, so it is checked before a script is looked
    // up or made.
    if (!isApplicationName(app)) {
        traceLine(Level::Error, "Application name refused: ", UTIL::printable(app));
        return;
    }
    CAppScript* script = findScript(app);
    if (!message.getConnected()) {
        // An application that never got a script has nothing to stop.
        if (script == nullptr) return;
        CBCPLogger::log("Lomvara Stop");
        script->stop();
        return;
    }
    if (script == nullptr) {
        m_scripts.push_back(std::make_unique<CAppScript>(app, m_scriptThread));
        script = m_scripts.back().get();
    }
    CBCPLogger::log("Lomvara Start");
    script->start();
}

// The current mode is read from the class, not from the message.
void CBCPInterpreter::receive(const MACI::CMsgMACSystemModeChanged&)
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    if (subMode != threadRegulatorSubMode) return;
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(lowerThreadInserted, true, false);
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(upperThreadInserted, true, false);
}

// The result belongs to m_scripts; it stays valid when the list grows, because the list holds
// pointers to the scripts.
CBCPInterpreter::CAppScript* CBCPInterpreter::findScript(const std::string& applicationName) const
{
    for (const auto& script : m_scripts) {
        if (script->getApplicationName() == applicationName) return script.get();
    }
    return nullptr;
}

// The application script

// The statechart as its rows.
struct CBCPInterpreter::CAppScript::CChart : OXF::OMChartOf<CAppScript, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {idle,           ROOT},
        {started,        ROOT},
        {stopping,       ROOT},
        {restartPending, ROOT},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state         entry                     exit
        {started,        &S::runScript,            {}},
        {stopping,       &S::abortScript,          {}},
        {restartPending, &S::tracePendingRestart,  {}},
    };
    // Connect, disconnect and connect again in quick order lead from idle over started and
    // stopping to restartPending; the aborted script's end then enters started and runs the script
    // anew. A repeated evBCPStart in started or restartPending has no row, so it starts nothing.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source        trigger                         guard  actions  target
        {idle,           evBCPStart::eventId,            {},    {},      started},
        {started,        evBCPStop::eventId,             {},    {},      stopping},
        {started,        evBCPScriptTerminated::eventId, {},    {},      idle},
        {stopping,       evBCPStart::eventId,            {},    {},      restartPending},
        {stopping,       evBCPScriptTerminated::eventId, {},    {},      idle},
        {restartPending, evBCPStop::eventId,             {},    {},      idle},
        {restartPending, evBCPScriptTerminated::eventId, {},    {},      started},
    };
};

CBCPInterpreter::CAppScript::CAppScript(std::string applicationName, OXF::OMThread* thread)
    : OMTableReactive(thread), m_applicationName(std::move(applicationName))
{
    makeChart(CChart::table());
    const bool begun = startBehavior();
    QEL_ASSERT(begun);
}

CBCPInterpreter::CAppScript::~CAppScript() = default;

void CBCPInterpreter::CAppScript::start()
{
    sendOrFail(new evBCPStart);
}

void CBCPInterpreter::CAppScript::stop()
{
    sendOrFail(new evBCPStop);
}

// No separator is put in: the application "abc" gives "abcscripts.zip|enter.xml".
std::string CBCPInterpreter::CAppScript::getScriptPath() const
{
    return m_applicationName + "scripts.zip|enter.xml";
}

void CBCPInterpreter::CAppScript::tracePendingRestart()
{
    traceLine(Level::Warning, "Application: ", m_applicationName, " restarting pending");
}

void CBCPInterpreter::CAppScript::runScript()
{
    traceLine(Level::Warning, "Application: ", m_applicationName, " started");
    const std::string path = getScriptPath();
    m_executer = new CMDI::CCmdExecuter;
    if (m_executer->loadScript(path)) {
        // The executer gets this object as its callback and reports its end through
        // onExecuterSuccessful or onExecuterFailed.
        m_executer->execute(this, true);
        return;
    }
    UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(std::int32_t(1), "Failed to load script: " + path);
    m_executer->terminate();
    m_executer = nullptr;
    // No callback will come for a script that was not executed, so the end is posted here; it
    // leads from started back to idle, and a later connection tries to load again.
    postTerminated();
}

void CBCPInterpreter::CAppScript::abortScript()
{
    if (m_executer != nullptr) {
        // This only sets a variable of the script's session; the end itself is still reported
        // through scriptEnded.
        m_executer->setSessionVariable(CMDI::CCmdExecuter::abortVariable, 1);
    } else {
        postTerminated();
    }
}

// Success and failure lead to the same event and differ only in the trace. The pointer is dropped,
// not deleted, before the event is queued.
void CBCPInterpreter::CAppScript::scriptEnded(bool successful)
{
    traceLine(Level::Warning, "Application: ", m_applicationName,
              successful ? " terminated successfully" : " terminated with failure");
    m_executer = nullptr;
    postTerminated();
}

// Queued rather than handled in place, because runScript and abortScript call this from within an
// entry action.
void CBCPInterpreter::CAppScript::postTerminated()
{
    sendOrFail(new evBCPScriptTerminated);
}

}  // namespace BCP
