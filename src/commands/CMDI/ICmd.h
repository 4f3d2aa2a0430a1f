// The base of every script command. A command is a serialisable object whose attributes a
// script sets; any simple attribute may be bound to a session variable ("ALIAS" in the
// script), which fills it before every execution. A parent (a container command, the
// executer) runs a command asynchronously:
//
//     command->prepare(session);   // binds it to the session and its thread (once: its runner)
//     command->reset();
//     command->start(callback);    // "executing" trace; execute follows on the session's thread
//
// and hears of its end through the callback (ICmdCB), on the callback's thread. A command ends
// every run with exactly one notifySuccessful or notifyFailed, now or later (after a message,
// a variable, a time-out); terminate stops a run without telling anyone. Command classes are
// written with the kit of CommandClass.h.
//
// A command's start, terminate and end come one at a time: on the session's thread, or on
// another thread that an event handed the command over to (a callback's thread, the caller of
// an executer's execute) and back. The command keeps its run state with plain loads and stores
// then, no locked step per start or end.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CGenericRCPtr.h"
#include "serialisation/SERI/IComplexType.h"

namespace SERI {
class ISimpleAttribute;
}

namespace CMDI {

class CCmdSession;
class ICmdCB;

class ICmd : public SERI::IComplexType {
public:
    class CAsyncRunner;
    class CTracer;

    ICmd();
    // Deletes the runner (and its timer).
    ~ICmd() override;
    ICmd(const ICmd&) = delete;
    ICmd& operator=(const ICmd&) = delete;

    // Reads the attributes and keeps the bindings made while reading this command (those of
    // nested commands stay with them).
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    // The class name, which is also the script's element type and the factory's key.
    virtual const char* getClassName() const = 0;
    const char* getName() const override { return getClassName(); }
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // Whether trace lines show the nested objects of complex attributes.
    virtual bool traceAttributes() const { return true; }
    // Gives a new command the values the command dictionary shows for its class (writing a
    // command never changes it).
    virtual void makeExample() {}
    // The command's work, on the session's thread; ends now or later in one notification.
    virtual void execute() = 0;
    virtual void doReset() {}
    // Drops subscriptions (containers terminate their nested commands).
    virtual void doTerminate() {}
    // Containers prepare their nested commands with the same session.
    virtual void doPrepare() {}
    // A time-out of startTimeout expired while the command runs.
    virtual void onTimeout() {}
    // Fills the bound attributes from the session's variables; false (traced) when one is
    // missing or its attribute cannot take a number.
    virtual bool bindVariables();

    // A null session is a failed check.
    void prepare(CCmdSession* session);
    void reset();
    void start(ICmdCB* callback);
    // Ends the run without a callback or a trace line; a run not yet executed never executes.
    void terminate();
    void notifySuccessful();
    void notifyFailed();
    // Milliseconds above 0 (a failed check otherwise); ignored while a time-out is pending.
    void startTimeout(std::int32_t milliseconds);
    void cancelTimeout();
    // From start to the end of the run (or terminate).
    bool isRunning() const { return m_callback.load(std::memory_order_acquire) != nullptr; }
    CCmdSession* getSession() const { return m_session; }
    // The command whose run started this run (a container, a lock, a function call), or null
    // when the starter is no command (the executer) or the command does not run.
    ICmd* getParent() const;
    // One line "<class name>: <text>" on the session's channel (else "CMDI"), when the level
    // (2 error, 3 warning, 4 info) is enabled there.
    void trace(const std::string& text, std::int32_t level) const;

protected:
    // Traces the text as an error ("<class name>: <text>", level 2), then notifyFailed.
    void failWith(const std::string& text);
    // Whether any attribute of the command (or of an object nested in it) carries an alias.
    bool hasBindings() const { return !m_bindings.empty(); }
    // Writes every bound attribute into the session variable its alias names, in binding
    // order; a binding that cannot be written is traced (level 2) and the others still are.
    void writeBindingsToVariables();

private:
    friend class CAsyncRunner;

    using CBinding = MMU::CGenericRCPtr<SERI::ISimpleAttribute>;

    void end(bool successful);
    void lowerDepth();
    // The next run number, kept as the current one.
    std::uint32_t nextRun();
    // The callback of the run, cleared (null when the command does not run).
    ICmdCB* takeCallback();

    std::uint16_t m_objectId = 0;
    std::vector<CBinding> m_bindings;
    CAsyncRunner* m_runner = nullptr;
    CCmdSession* m_session = nullptr;
    // Atomic for the readers on other threads (isRunning, getParent); written one at a time.
    std::atomic<ICmdCB*> m_callback{nullptr};
    std::atomic<std::uint32_t> m_run{0};
    // Whether the session's depth still holds this command's last start.
    std::atomic<bool> m_depthRaised{false};
};

}  // namespace CMDI
