// The state that the commands of one script share: the thread they all run on, a session id,
// the nesting depth that indents their trace lines, the command started last, the script's
// trace channel, the callback that can end the script, and per-session context objects that
// commands of any package keep there (stacks, mappings, logs and the variables). The executer
// creates one session and owns it; sessions are used on their thread only.
//
// Script variables are named doubles in the CVariableContext:
//
//     CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(true);
//     variables->setVariable("count", 3.0);
//
// A context of another kind is looked up by its exact class, made by the first command that
// needs it and added once:
//
//     CMyStack& stack = session->getContext<CMyStack>();
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OXF {
class OMThread;
}

namespace TCSI {
class CTraceChannel;
}

namespace CMDI {

class ICmd;

// Base of the per-session objects; the session owns them and tells them how its script ended.
class ICmdContext {
public:
    virtual ~ICmdContext();
    virtual void onSessionFailed() {}
    virtual void onSessionSuccessful() {}
};

// The owner of a session that can end the script (the executer).
class ICmdSessionCB {
public:
    virtual ~ICmdSessionCB();
    virtual void onAbortSession() = 0;
};

class CCmdSession {
public:
    class CVariableContext;

    // No thread, or the framework main thread, is a failed check.
    CCmdSession(OXF::OMThread* thread, ICmdSessionCB* callback);
    // Deletes the contexts in the order they were added.
    virtual ~CCmdSession();
    CCmdSession(const CCmdSession&) = delete;
    CCmdSession& operator=(const CCmdSession&) = delete;

    // From a process-wide counter: the first session of the process gets 1.
    std::uint32_t getSessionId() const { return m_sessionId; }
    OXF::OMThread* getThread() const { return m_thread; }

    std::int32_t getDepth() const;
    // Adds the step; the depth never falls below 0.
    void changeDepth(std::int32_t step);

    // The script's channel, or null (commands then use "CMDI"); not owned.
    TCSI::CTraceChannel* getTraceChannel() const { return m_traceChannel; }
    void setTraceChannel(TCSI::CTraceChannel* channel) { m_traceChannel = channel; }

    // The command started last, unless it was cleared since.
    ICmd* getRunningCommand() const
    {
        // The end mark first: a start stores its command before it lifts the mark.
        ICmd* ended = m_ended.load(std::memory_order_acquire);
        ICmd* running = m_running.load(std::memory_order_acquire);
        return running == ended ? nullptr : running;
    }
    void setRunningCommand(ICmd* command)
    {
        m_running.store(command, std::memory_order_release);
        m_ended.store(nullptr, std::memory_order_release);
    }
    // Clears only when the command is the running one.
    void clearRunningCommand(ICmd* command)
    {
        if (m_running.load(std::memory_order_acquire) == command) m_ended.store(command, std::memory_order_release);
    }

    // Takes the context over; null, or a context already added, is a failed check.
    void addContext(ICmdContext* context);
    // The first context of the class T, also one made whole around it (MSGI::makeWhole); null.
    template <class T>
    T* findContext() const
    {
        for (ICmdContext* context : m_contexts) {
            if (auto* found = dynamic_cast<T*>(context)) return found;
        }
        return nullptr;
    }
    // The context of class T, made and added when the session has none. A context that is a
    // message receiver is built off its channel and subscribed once it is whole.
    template <class T>
    T& getContext()
    {
        T* context = findContext<T>();
        if (context == nullptr) {
            context = new T;
            if constexpr (requires { context->subscribe(); }) context->subscribe();
            addContext(context);
        }
        return *context;
    }
    // The variables; made and added on request when there are none, else null.
    CVariableContext* getVariableContext(bool create);

    // Lets the owner end the script as failed.
    void abortSession();
    void notifyContextsFailed();
    void notifyContextsSuccessful();

    // "not running", or the running command as a trace line shows it (nested objects too),
    // with every "_" made a blank.
    std::string getStatusText() const;

private:
    OXF::OMThread* m_thread;
    // The OS id of m_thread.
    const std::uint32_t m_threadId;
    ICmdSessionCB* m_callback;
    const std::uint32_t m_sessionId;
    // The depth is the sum of the two: the session's own thread changes m_ownDepth with a load
    // and a store (it is the only writer), other threads (a command may be started or ended
    // from a callback on another thread) change m_foreignDepth with a locked step.
    std::atomic<std::int32_t> m_ownDepth{0};
    std::atomic<std::int32_t> m_foreignDepth{0};
    // The command started last, and the end mark: the running command is cleared while the
    // mark names it. Plain loads and stores, no locked step: a clear that races with a start
    // on another thread marks its own command, which the start has already replaced.
    std::atomic<ICmd*> m_running{nullptr};
    std::atomic<ICmd*> m_ended{nullptr};
    TCSI::CTraceChannel* m_traceChannel = nullptr;
    std::vector<ICmdContext*> m_contexts;
};

// The variables of a session: doubles by exact, case-sensitive name, and observers told of
// every change. Variables are never removed.
class CCmdSession::CVariableContext : public ICmdContext {
public:
    class IVariableChangedCB {
    public:
        virtual ~IVariableChangedCB();
        virtual void onVariableChanged(const std::string& name, double value) = 0;
    };

    // False (and nothing changed) when the variable does not exist.
    bool getVariable(const std::string& name, double& value) const;
    // The value truncated toward zero, kept to 32 bits.
    bool getVariableAsLong(const std::string& name, std::int32_t& value) const;
    // Whether the variable exists and holds the value.
    bool hasValue(const std::string& name, double value) const;
    // Every variable, in name order.
    const std::map<std::string, double>& getVariables() const { return m_variables; }
    // Creates or changes the variable; when it is new or its value differs, every observer is
    // told, in order, before this returns.
    void setVariable(const std::string& name, double value);

    // Each observer is kept once.
    void addVariableChangedCB(IVariableChangedCB* observer);
    void removeVariableChangedCB(IVariableChangedCB* observer);

private:
    std::map<std::string, double> m_variables;
    std::vector<IVariableChangedCB*> m_observers;
};

}  // namespace CMDI
