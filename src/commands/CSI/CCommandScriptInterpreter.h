// The remote script interpreter: a PC tool runs a command script on protocol id 2 of the
// serial protocol and gets back whether it succeeded and the values of its variables. One
// message holds one request frame, raw bytes:
//
//     "<CSI_Command>"  length (10 characters, decimal, leading blanks allowed)
//     the script (the XML form of the script files)  "</CSI_Command>"
//
// The answer, one message on the link that asked:
//
//     "<Response_CSI>"  length of the result ("%10d")  result  "</Response_CSI>"
//
// where the result is the object XML of "Result": "Successful" ("onCmdExecuterSuccessful" or
// "onCmdExecuterFailed") and the map "Variable" from each variable's name to a "CVariable"
// with its "VariableValue". Bytes before the start tag are skipped; a frame that is cut short,
// has no number in its length field or lacks its end tag is refused with an Error on "CSI" and
// answered at once as failed, without variables (a running script goes on), as is a script
// that does not load. A request that arrives while a script runs is not run: it aborts the
// running script, whose failed answer follows. A lost link ends it as failed at once, even a
// script whose own "$abort" variable would take an abort, so that no script of a tool that
// has gone holds the interpreter; the request of the tool that connects next runs as soon as
// that script has ended. Each script runs in a new
// executer (new session and variables) on the interpreter's
// thread, which also serves protocol id 22 (CScriptVariableHandler): the tool lists, reads
// and sets the running script's variables there, and "$abort" ends it.
//
// What one request may take is bounded, so that no request up to the link's 16 MiB can
// exhaust the machine: a script of more than kMaxScriptBytes is refused before it is read
// (an Error on "CSI", and the failed answer), and one of more than kMaxElements XML elements and attributes, or
// whose lists hold more than kMaxValues values, does not load (an Error on "SERI"). Each
// variable of a script is named in it, so the element bound bounds them and the answer too.
// The request's message is let go before its script is loaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/CMDI/CCmdExecuter.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMState.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace SPDI {
class IProtokollPort;
class ISerialProtokollMGR;
}  // namespace SPDI

namespace CSI {

class CCommandScriptInterpreter_ROOT;
class CCommandScriptInterpreter_working;
class CCommandScriptInterpreter_deinitialized;

class CCommandScriptInterpreter : public OXF::OMReactive,
                                  public CMDI::CCmdExecuter::ICmdExecuterCB,
                                  public SPDI::IProtokollCB {
public:
    class CScriptVariableHandler;
    class CResult;
    class CVariable;
    class CPort;

    static constexpr std::uint8_t protocolId = 2;
    static constexpr const char* kCommandTag = "<CSI_Command>";
    static constexpr const char* kCommandEndTag = "</CSI_Command>";
    static constexpr const char* kResponseTag = "<Response_CSI>";
    static constexpr const char* kResponseEndTag = "</Response_CSI>";
    static constexpr std::size_t kLengthWidth = 10;
    static constexpr const char* kSucceeded = "onCmdExecuterSuccessful";
    static constexpr const char* kFailed = "onCmdExecuterFailed";
    static constexpr std::uint32_t kMaxScriptBytes = 1024 * 1024;
    static constexpr std::size_t kMaxElements = 20000;
    static constexpr std::size_t kMaxValues = 65536;

    // On the thread (null is a failed check); makes the variable handler there.
    explicit CCommandScriptInterpreter(OXF::OMThread* thread);
    // Gives the ports back; a script still running ends with its executer, unanswered.
    ~CCommandScriptInterpreter() override;

    // Registers protocol ids 2 and 22; false when the protocol gives no port for either.
    bool open(SPDI::ISerialProtokollMGR& protocol);
    void close();
    // Starts the interpreter's and the handler's statecharts.
    bool startBoth();

    // The script of the frame in the message: true with the command text, or false with the
    // reason (the message holds no complete, well-formed frame, or its script is longer than
    // kMaxScriptBytes). Only the script's bytes are copied.
    static bool parseFrame(std::string_view message, std::string& command, std::string& error);
    // The answer frame of a result.
    static std::string answerFrame(bool successful, const std::map<std::string, double>& variables);

    // The executer of the running script, or null.
    CMDI::CCmdExecuter* getExecuter() const { return m_executer.load(); }
    // The running script's executer when the tool on the link started it; null otherwise. On
    // the interpreter's thread.
    CMDI::CCmdExecuter* getExecuterOf(std::uint32_t link) const { return link == m_link ? m_executer.load() : nullptr; }
    CScriptVariableHandler& getVariableHandler() { return *m_handler; }

    // CCmdExecuter::ICmdExecuterCB, on this thread.
    void onExecuterFailed() override { answer(false); }
    void onExecuterSuccessful() override { answer(true); }
    // IProtokollCB, on the serial protocol's threads: each posts its event.
    void onConnectionFailed() override;
    void onDisconnected() override;
    void onReceived() override;
    void onSent() override;

private:
    friend class CCommandScriptInterpreter_ROOT;
    friend class CCommandScriptInterpreter_working;
    // Sends the answer frame on the link and traces it.
    void sendAnswer(const std::string& frame, std::uint32_t link);

    void handleRequests();
    void run(const std::string& command, std::uint32_t link);
    // The script of the request, or none when the request is refused (traced).
    std::optional<std::string> commandOf(std::string&& request);
    void abortRunning();
    // After a lost link or a message that could not be sent: a script whose tool has gone ends
    // as failed at once; one whose tool is still there is aborted.
    void handleLinkError();
    // Whether the tool that started the running script has gone.
    bool runningToolGone(bool disconnected) const;
    void answer(bool successful);

    CCommandScriptInterpreter_ROOT* m_root;
    CCommandScriptInterpreter_working* m_working;
    CCommandScriptInterpreter_deinitialized* m_deinitialized;
    std::unique_ptr<CScriptVariableHandler> m_handler;
    std::unique_ptr<CPort> m_port;
    // Set on the interpreter's thread only.
    std::atomic<CMDI::CCmdExecuter*> m_executer{nullptr};
    // The link of the request whose script runs: its answer goes out only there.
    std::uint32_t m_link = 0;
    // The request of a later tool that came while the script of a tool that has gone ended.
    std::optional<std::string> m_deferred;
    std::uint32_t m_deferredLink = 0;
    std::atomic<bool> m_receivedPending{false};
    std::atomic<bool> m_errorPending{false};
    std::atomic<bool> m_sentPending{false};
    // Which of the two posted the pending error.
    std::atomic<bool> m_disconnected{false};
    std::atomic<bool> m_sendFailed{false};
};

// Protocol id 22: each message holds strings (16-bit little-endian length, then the bytes).
// A request is one string, split at its first blank into head and tail (both the whole text
// without a blank):
//
//     "?"           one answer per variable of the running script, in name order: "name value"
//     "name ?"      one answer "name value"; an unknown name, or no script: "name", " ---"
//     "name value"  sets the existing variable (a value that is no number sets 0); "$abort"
//                   ends the running script (one that declares "$abort" has it set);
//                   nothing while no script runs
//
// Values are written with six decimals.
class CCommandScriptInterpreter::CScriptVariableHandler : public OXF::OMReactive, public SPDI::IProtokollCB {
public:
    static constexpr std::uint8_t protocolId = 22;
    static constexpr const char* kUnknown = " ---";

    CScriptVariableHandler(CCommandScriptInterpreter& interpreter, OXF::OMThread* thread);
    ~CScriptVariableHandler() override;

    bool open(SPDI::ISerialProtokollMGR& protocol);
    void close();

    // The "%s %lf" text of a variable.
    static std::string variableText(const std::string& name, double value);

    void onConnectionFailed() override;
    void onReceived() override;
    void onSent() override;

    int rootTakeEvent() override;

private:
    void handleRequests();
    void handleRequest(const std::string& text, std::uint32_t link);

    CCommandScriptInterpreter& m_interpreter;
    std::unique_ptr<CPort> m_port;
    std::atomic<bool> m_receivedPending{false};
    std::atomic<bool> m_errorPending{false};
    std::atomic<bool> m_sentPending{false};
};

// The port of one protocol id: registered once, given back by close.
class CCommandScriptInterpreter::CPort {
public:
    // False, with an Error on "CSI", when the protocol gives no port for the id.
    bool open(SPDI::ISerialProtokollMGR& protocol, std::uint8_t id, SPDI::IProtokollCB* callback, const char* user);
    void close();
    SPDI::IProtokollPort* get() const { return m_port.load(); }
    // Hands every message waiting in the port, with the link it came on, to the handler; the
    // handler may take the message's bytes over.
    void takeAll(const std::function<void(std::string& message, std::uint32_t link)>& handler);

private:
    SPDI::ISerialProtokollMGR* m_protocol = nullptr;
    std::atomic<SPDI::IProtokollPort*> m_port{nullptr};
};

// The answer object "Result" (object id 1, version 0); only written, never read.
class CCommandScriptInterpreter::CResult : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    CResult(bool successful, const std::map<std::string, double>& variables);
    ~CResult() override;
    CResult(const CResult&) = delete;
    CResult& operator=(const CResult&) = delete;

    const char* getName() const override { return "Result"; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    // Creates nothing.
    SERI::IComplexType* create(const std::string&) override { return nullptr; }

private:
    std::uint16_t m_objectId = 1;
    std::string m_successful;
    std::map<std::string, CVariable*> m_variables;
};

// One variable of the answer: "CVariable" (object id 1, version 0) with "VariableValue".
class CCommandScriptInterpreter::CVariable : public SERI::IComplexType {
public:
    explicit CVariable(double value) : m_value(value) {}

    const char* getName() const override { return "CVariable"; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

private:
    std::uint16_t m_objectId = 1;
    double m_value;
};

class CCommandScriptInterpreter_ROOT : public OXF::OMComponentState {
public:
    explicit CCommandScriptInterpreter_ROOT(CCommandScriptInterpreter& owner) : m_owner(owner) {}
    int enterDefault() override;

private:
    CCommandScriptInterpreter& m_owner;
};

class CCommandScriptInterpreter_working : public OXF::OMLeafState {
public:
    CCommandScriptInterpreter_working(CCommandScriptInterpreter& owner, OXF::OMComponentState* root)
        : OMLeafState(root, root), m_owner(owner)
    {
    }
    void enterState() override;
    int takeEvent() override;

private:
    CCommandScriptInterpreter& m_owner;
};

// Every event is dropped.
class CCommandScriptInterpreter_deinitialized : public OXF::OMLeafState {
public:
    explicit CCommandScriptInterpreter_deinitialized(OXF::OMComponentState* root) : OMLeafState(root, root) {}
    int takeEvent() override { return OXF::IOxfReactive::eventConsumed; }
};

}  // namespace CSI
