// The command shapes that talk through typed messages (see CommandClass.h): a waiting check
// on a message class, a to-variable command that may follow a message class, fire-and-forget
// and send-and-wait. Receivers are made at the first
// execute, on the session's thread, so that messages reach the command there; senders are
// members of the command.
#pragma once

#include <cstdint>
#include <memory>

#include "commands/CMDI/CToVariableCmd.h"
#include "commands/CMDI/CWaitingCmd.h"
#include "messaging/MSGI/MessageClass.h"

namespace CMDI {

// Waits for a message of class Msg that matches.
template <class Msg>
class TMessageWaitCmd : public CWaitingCmd {
protected:
    // Whether a message that arrives while the command waits ends the wait.
    virtual bool matches(const Msg& message) = 0;

    void startWaiting() override
    {
        if (m_receiver == nullptr) {
            m_receiver = MSGI::makeSubscribed<CReceiver>(*this);
        } else {
            m_receiver->subscribe();
        }
    }
    void stopWaiting() override
    {
        if (m_receiver != nullptr) m_receiver->unsubscribe();
    }

private:
    class CReceiver : public MSGI::TMsgReceiver<Msg> {
    public:
        explicit CReceiver(TMessageWaitCmd& command)
            : MSGI::TMsgReceiver<Msg>(MSGI::IMsgReceiver::NotSubscribed{}), m_command(command)
        {
        }
        void receive(const Msg& message) override
        {
            if (m_command.isRunning() && m_command.matches(message)) m_command.fulfilled();
        }

    private:
        TMessageWaitCmd& m_command;
    };

    std::unique_ptr<CReceiver> m_receiver;
};

// A to-variable command over the state that messages of class Msg report: readValue gives
// the state now; when isPermanent, the first execute also makes a receiver (one, however often
// the command runs) that writes valueOf of every later message into the same variable, also
// after the command has ended, until terminate or the command's destruction.
template <class Msg>
class TMessageToVariableCmd : public CToVariableCmd {
protected:
    virtual bool isPermanent() const = 0;
    virtual double valueOf(const Msg& message) = 0;
    // Whether a later message changes the variable; by default every one does.
    virtual bool follows(const Msg&) const { return true; }

    void execute() override
    {
        if (isPermanent() && m_receiver == nullptr) m_receiver = MSGI::makeSubscribed<CReceiver>(*this);
        CToVariableCmd::execute();
    }
    void doTerminate() override { m_receiver.reset(); }

private:
    class CReceiver : public MSGI::TMsgReceiver<Msg> {
    public:
        explicit CReceiver(TMessageToVariableCmd& command)
            : MSGI::TMsgReceiver<Msg>(MSGI::IMsgReceiver::NotSubscribed{}), m_command(command)
        {
        }
        void receive(const Msg& message) override { m_command.follow(message); }

    private:
        TMessageToVariableCmd& m_command;
    };

    void follow(const Msg& message)
    {
        if (getSession() != nullptr && follows(message)) storeVariable(m_variable, valueOf(message));
    }

    std::unique_ptr<CReceiver> m_receiver;
};

// Sends one message and succeeds.
template <class Msg>
class TSendCmd : public ICmd {
protected:
    using Sender = MSGI::TMsgSender<Msg>;

    // Sends the message from the attributes; what the send returned.
    virtual std::uint32_t sendMessage(Sender& sender) = 0;

    void execute() override
    {
        sendMessage(m_sender);
        notifySuccessful();
    }

private:
    Sender m_sender;
};

// Sends a request and waits for the result that answers it.
template <class Request, class Result>
class TSendAndWaitCmd : public ICmd {
protected:
    using Sender = MSGI::TMsgSender<Request>;
    enum class EVerdict { Ignore, Success, Failure };

    // Sends the request from the attributes; its serial number.
    virtual std::uint32_t sendRequest(Sender& sender) = 0;
    // What a result that arrives while the command runs means.
    virtual EVerdict judge(const Result& result, std::uint32_t request) = 0;
    // The wait for TimeoutMs 0: none (the command fails at once) unless the class says so.
    virtual std::int32_t zeroTimeoutMs() { return 0; }

    void execute() override
    {
        if (m_receiver == nullptr) {
            m_receiver = MSGI::makeSubscribed<CReceiver>(*this);
        } else {
            m_receiver->subscribe();
        }
        m_request = sendRequest(m_sender);
        const std::int32_t limit = m_timeoutMs == 0 ? zeroTimeoutMs() : m_timeoutMs;
        if (limit > 0) {
            startTimeout(limit);
        } else if (limit == 0) {
            finish(false);
        }
    }
    void onTimeout() override { finish(false); }
    void doTerminate() override
    {
        if (m_receiver != nullptr) m_receiver->unsubscribe();
    }

    // The attribute "TimeoutMs", declared by the class's serialize.
    std::int32_t m_timeoutMs = 0;

private:
    class CReceiver : public MSGI::TMsgReceiver<Result> {
    public:
        explicit CReceiver(TSendAndWaitCmd& command)
            : MSGI::TMsgReceiver<Result>(MSGI::IMsgReceiver::NotSubscribed{}), m_command(command)
        {
        }
        void receive(const Result& result) override { m_command.onResult(result); }

    private:
        TSendAndWaitCmd& m_command;
    };

    void onResult(const Result& result)
    {
        if (!isRunning()) return;
        const EVerdict verdict = judge(result, m_request);
        if (verdict != EVerdict::Ignore) finish(verdict == EVerdict::Success);
    }
    void finish(bool successful)
    {
        m_receiver->unsubscribe();
        if (successful) {
            notifySuccessful();
        } else {
            notifyFailed();
        }
    }

    Sender m_sender;
    std::unique_ptr<CReceiver> m_receiver;
    std::uint32_t m_request = 0;
};

}  // namespace CMDI
