// The runner of one script. Any package that runs a script makes an executer, loads the
// script from a path or from XML text and executes it; the script runs in the executer's own
// session on the executer's thread, and the client hears once, on that thread, whether it
// succeeded or failed:
//
//     auto* executer = new CMDI::CCmdExecuter;          // on the calling worker thread
//     if (executer->loadScript("startupscripts.zip|_action_startusc.xml")) {
//         executer->execute(&client, true);              // deletes itself when the script ends
//     } else {
//         executer->terminate();                         // deletes itself on its thread
//     }
//
// setSessionVariable and terminate may be called from any thread; they only queue events.
// Setting the pseudo-variable "$abort" ends a running script as failed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/ICmdCB.h"
#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/IObservable.h"

namespace TCSI {
class CTraceChannel;
}

namespace CMDI {

class CCmdComposite;
class ICmd;

class CCmdExecuter : public OXF::OMReactive, public ICmdCB, public TCSI::IObservable, public ICmdSessionCB {
public:
    class ICmdExecuterCB {
    public:
        virtual ~ICmdExecuterCB();
        virtual void onExecuterFailed() = 0;
        virtual void onExecuterSuccessful() = 0;
    };

    static constexpr const char* abortVariable = "$abort";

    // On the thread given, else on the calling thread's framework thread; none, or the
    // framework main thread, is a failed check.
    explicit CCmdExecuter(OXF::OMThread* thread = nullptr);
    // Deletes the root composite with its commands, the session and the trace channel.
    ~CCmdExecuter() override;

    // Loads the script into the root composite; true when it was read completely. The first
    // successful load gives the script a trace channel named like the path (level 2).
    bool loadScript(const std::string& path);
    // What a script from outside may take: its XML elements and attributes together, and the
    // values of its lists (0: no limit). A script past either is not loaded (an Error on
    // "SERI" says which).
    struct CLimits {
        std::size_t elements;
        std::size_t values;
    };
    bool loadScriptString(const std::string& text, const CLimits& limits = {0, 0});
    // Runs the script (again); the client, when given, hears its end. Returns the session id.
    std::uint32_t execute(ICmdExecuterCB* client, bool deleteWhenDone);
    // Sets an existing variable of the session; "$abort" (when no such variable exists) ends a
    // running script as failed; any other name is ignored.
    void setSessionVariable(const std::string& name, double value);
    // Ends the running script as failed at once, also when its session has a variable named
    // "$abort" that would take the abort: for a client whose peer has gone and can no longer
    // answer the script. The client hears the failure before this returns. On the executer's
    // thread; nothing when no script runs.
    void endAsFailed();
    // The client hears nothing more; the executer deletes itself on its own thread.
    void terminate() override;
    // Appends a command to the root composite, which owns it.
    void addCommand(ICmd* command);

    CCmdSession* getSession() { return m_session.get(); }
    const std::string& getScriptPath() const { return m_scriptPath; }
    TCSI::CTraceChannel* getTraceChannel() const { return m_traceChannel.get(); }

    // Starts every entry "*.xml" of the archive (or folder) whose name does not begin with
    // "_", each in an executer of its own on the calling thread, deleted when its script ends.
    static void executeAllScripts(const std::string& containerName);
    // Deletes at once, on the calling thread, every executer that runs there; their clients
    // hear nothing. For the owner of the start-up scripts at shut-down.
    static void deleteAllOnCallingThread();

    // ICmdCB: the end of the root composite. The reactive's own (const) one stays in view.
    using OMReactive::getThread;
    OXF::OMThread* getThread() override;
    void onCmdFailed() override;
    void onCmdSuccessful() override;
    // ICmdSessionCB: as a failed end.
    void onAbortSession() override;
    // IObservable: the OS thread id, the script path and the session's status text.
    void write(BTI::ITypedWriter& writer) override;

private:
    int rootTakeEvent() override;
    void scriptEnded(bool successful);

    std::string m_scriptPath;
    bool m_deleteWhenDone = false;
    std::unique_ptr<CCmdComposite> m_root;
    std::unique_ptr<CCmdSession> m_session;
    std::string m_traceChannelName;
    std::unique_ptr<TCSI::CTraceChannel> m_traceChannel;
    std::atomic<ICmdExecuterCB*> m_client{nullptr};
    std::atomic<bool> m_terminating{false};
    // From execute to the end of that run.
    std::atomic<bool> m_scriptRunning{false};
};

}  // namespace CMDI
