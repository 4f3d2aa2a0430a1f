#include "machine/BCP/CBCPInterpreter.h"

#include "framework/OXF/OMStateOf.h"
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
    BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver::subscribe();
    BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedReceiver::subscribe();
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver::subscribe();
}

CBCPInterpreter::~CBCPInterpreter()
{
    BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver::unsubscribe();
    BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedReceiver::unsubscribe();
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver::unsubscribe();
    // The scripts' clients hear nothing more.
    CMDI::CCmdExecuter::deleteAllOnCallingThread();
    m_scripts.clear();
    CBCP_SP::CScriptCB::deleteAll();
    CBCP_SP_ChangeParam::deleteAll();
}

void CBCPInterpreter::receive(const BCPI::CMsgBCPPackage& message)
{
    const MMU::CRcPtr<BCPI::CBCPPackage> package = message.getPackage();
    if (package.isNull() || !package->isValid() || package->getValue67() != kMachineAddress) return;
    const std::int32_t protocolId = package->getProtocolId();
    std::unique_ptr<CBCPHandler> handler;
    if (protocolId == kProtocolCmp) {
        handler = std::make_unique<CBCP_CMP>();
    } else if (protocolId == kProtocolSp) {
        handler = std::make_unique<CBCP_SP>();
    } else {
        traceLine(Level::Error, "Unknown ProtocolID: ", protocolId, " received");
        BCPI::CMsgBCPPackage::CMsgBCPPackageSender::send(
            makeMachinePackage(kProtocolCmp, package->getValue45(), Bytes{0x12}));
        return;
    }
    handler->handle(package);
}

void CBCPInterpreter::receive(const BCPI::CMsgBCPAppConnected& message)
{
    const std::string app = message.getApp();
    if (!isApplicationName(app)) {
        traceLine(Level::Error, "Application name refused: ", UTIL::printable(app));
        return;
    }
    CAppScript* script = findScript(app);
    if (!message.getConnected()) {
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

CBCPInterpreter::CAppScript* CBCPInterpreter::findScript(const std::string& applicationName) const
{
    for (const auto& script : m_scripts) {
        if (script->getApplicationName() == applicationName) return script.get();
    }
    return nullptr;
}

// The application script

using ScriptLeaf = OXF::OMLeafStateOf<CBCPInterpreter::CAppScript>;

class CAppScript_ROOT final : public OXF::OMComponentStateOf<CBCPInterpreter::CAppScript> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CAppScript_idle final : public ScriptLeaf { using ScriptLeaf::ScriptLeaf; };
class CAppScript_started final : public ScriptLeaf { using ScriptLeaf::ScriptLeaf; };
class CAppScript_stopping final : public ScriptLeaf { using ScriptLeaf::ScriptLeaf; };
class CAppScript_restartPending final : public ScriptLeaf { using ScriptLeaf::ScriptLeaf; };

struct CBCPInterpreter::CAppScript::CStates {
    explicit CStates(CAppScript& owner)
        : root(owner, ROOT),
          idleState(owner, idle, &root, &root),
          startedState(owner, started, &root, &root),
          stoppingState(owner, stopping, &root, &root),
          restartPendingState(owner, restartPending, &root, &root),
          byId{&root, &idleState, &startedState, &stoppingState, &restartPendingState}
    {
    }
    CAppScript_ROOT root;
    CAppScript_idle idleState;
    CAppScript_started startedState;
    CAppScript_stopping stoppingState;
    CAppScript_restartPending restartPendingState;
    OXF::OMState* const byId[stateCount];
};

CBCPInterpreter::CAppScript::CAppScript(std::string applicationName, OXF::OMThread* thread)
    : OMReactive(thread), m_applicationName(std::move(applicationName)), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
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

std::string CBCPInterpreter::CAppScript::getScriptPath() const
{
    return m_applicationName + "scripts.zip|enter.xml";
}

bool CBCPInterpreter::CAppScript::isIn(State state) const
{
    return m_states->byId[state]->isIn();
}

void CBCPInterpreter::CAppScript::entryAction(int state)
{
    if (state == started) runScript();
    if (state == stopping) abortScript();
    if (state == restartPending) traceLine(Level::Warning, "Application: ", m_applicationName, " restarting pending");
}

int CBCPInterpreter::CAppScript::defaultTransition(int)
{
    return m_states->byId[idle]->enterDefault();
}

int CBCPInterpreter::CAppScript::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool startEvent = event->isTypeOf(evBCPStart::eventId);
    const bool stopEvent = event->isTypeOf(evBCPStop::eventId);
    const bool ended = event->isTypeOf(evBCPScriptTerminated::eventId);
    switch (state) {
    case idle: return startEvent ? transition(idle, [] {}, started) : 0;
    case started:
        if (stopEvent) return transition(started, [] {}, stopping);
        return ended ? transition(started, [] {}, idle) : 0;
    case stopping:
        if (startEvent) return transition(stopping, [] {}, restartPending);
        return ended ? transition(stopping, [] {}, idle) : 0;
    case restartPending:
        if (stopEvent) return transition(restartPending, [] {}, idle);
        return ended ? transition(restartPending, [] {}, started) : 0;
    default: return 0;
    }
}

template <class Action>
int CBCPInterpreter::CAppScript::transition(State from, Action action, State to)
{
    m_states->byId[from]->exitState();
    action();
    m_states->byId[to]->enterDefault();
    return eventConsumed;
}

void CBCPInterpreter::CAppScript::runScript()
{
    traceLine(Level::Warning, "Application: ", m_applicationName, " started");
    const std::string path = getScriptPath();
    m_executer = new CMDI::CCmdExecuter;
    if (m_executer->loadScript(path)) {
        m_executer->execute(this, true);
        return;
    }
    UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(std::int32_t(1), "Failed to load script: " + path);
    m_executer->terminate();
    m_executer = nullptr;
    postTerminated();
}

void CBCPInterpreter::CAppScript::abortScript()
{
    if (m_executer != nullptr) {
        m_executer->setSessionVariable(CMDI::CCmdExecuter::abortVariable, 1);
    } else {
        postTerminated();
    }
}

void CBCPInterpreter::CAppScript::scriptEnded(bool successful)
{
    traceLine(Level::Warning, "Application: ", m_applicationName,
              successful ? " terminated successfully" : " terminated with failure");
    m_executer = nullptr;
    postTerminated();
}

void CBCPInterpreter::CAppScript::postTerminated()
{
    sendOrFail(new evBCPScriptTerminated);
}

}  // namespace BCP
