// The parameter controller: a PC tool on protocol id 1 of the serial protocol listens to
// parameters, changes them and asks for the settings to be saved. Each request is one message
// of three little-endian signed 32-bit fields, {command, parameter id, value}:
//
//   1 listen        the current value at once (when one was announced) and after every change
//   2 stop listening
//   3 change        a change request carrying the value as a long
//   5 save          a save request to every public parameter set (the id is not used)
//
// An answer is one message holding one string (16-bit length, then the text) "4 <id> <value>",
// the value as a long, 0 or 1, a float with six decimals or the text itself. The controller
// reaches the parameters only through the parameter messages. Protocol callbacks post events;
// all work runs on the controller's thread, in its one state "initialized". A request that is
// too short, names an id outside the catalogue or an unknown command is traced on "PAC" and not
// answered. Answers go only to the link the request came on, and what is listened to belongs to
// the link that asked: when the link goes, all listening ends, and nothing meant for a tool
// that has gone reaches the next one.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMState.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"

namespace SPDI {
class IProtokollPort;
class ISerialProtokollMGR;
}  // namespace SPDI

namespace PAC {

class CParameterController_ROOT;
class CParameterController_initialized;

class CParameterController : public OXF::OMReactive,
                             public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                             public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                             public SPDI::IProtokollCB,
                             public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender {
public:
    static constexpr std::uint8_t protocolId = 1;
    enum ECommand : std::int32_t { Listen = 1, StopListening = 2, Change = 3, Save = 5 };
    // The answer's first word.
    static constexpr const char* kAnswerPrefix = "4 ";

    // Lives on the thread and is built there (its senders and receiver take it).
    explicit CParameterController(OXF::OMThread* thread);
    // On its thread: gives the port back.
    ~CParameterController() override;

    // Registers protocol id 1; false when the protocol gives no port for it.
    bool open(SPDI::ISerialProtokollMGR& protocol);
    // Gives the port back (nothing when there is none).
    void close();
    bool isOpen() const { return m_port.load() != nullptr; }

    // The answer text of a value ("4 <id> <value>"); empty for a value that is not sent
    // (none, empty, vectors, byte arrays).
    static std::string answerText(std::int32_t id, const PARI::CVariant* value);

    // IProtokollCB, on the serial protocol's threads: each posts its event unless one of its
    // kind still waits.
    void onConnectionFailed() override;
    void onDisconnected() override;
    void onReceived() override;
    void onSent() override;

    // An announcement of a listened id.
    void receive(const PARI::CMsgPARParameterChanged& message) override;

private:
    friend class CParameterController_ROOT;
    friend class CParameterController_initialized;

    // What the state does with each event.
    void handleRequests();
    void handleRequest(const std::string& request, std::uint32_t link);
    void endListening();
    void sendValue(const PARI::CParameter* parameter, std::uint32_t link);
    template <class Event>
    void post(std::atomic<bool>& pending);

    CParameterController_ROOT* m_root;
    CParameterController_initialized* m_initialized;
    SPDI::ISerialProtokollMGR* m_protocol = nullptr;
    std::atomic<SPDI::IProtokollPort*> m_port{nullptr};
    std::atomic<bool> m_failurePending{false};
    std::atomic<bool> m_receivedPending{false};
    std::atomic<bool> m_sentPending{false};
    // The link whose tool listens (0: none); the controller's thread only.
    std::uint32_t m_listenLink = 0;
};

class CParameterController_ROOT : public OXF::OMComponentState {
public:
    explicit CParameterController_ROOT(CParameterController& owner) : m_owner(owner) {}
    int enterDefault() override;

private:
    CParameterController& m_owner;
};

class CParameterController_initialized : public OXF::OMLeafState {
public:
    CParameterController_initialized(CParameterController& owner, OXF::OMComponentState* root)
        : OMLeafState(root, root), m_owner(owner)
    {
    }
    int takeEvent() override;

private:
    CParameterController& m_owner;
};

}  // namespace PAC
