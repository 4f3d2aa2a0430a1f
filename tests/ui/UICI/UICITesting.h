// Helpers of the application-frame tests: a fixture with messaging started and a worker thread
// that stands for the window thread, parameter announcements made there, a probe of change
// requests, and fake things, reactive objects and sub-applications that record what reaches
// them and keep their tokens until the test lets them go.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "messaging/MessagingTesting.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIMainApp.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UICI/IUISubApp.h"
#include "ui/UITesting.h"

namespace uici_testing {

using messaging_testing::Worker;
using PARI::CParameter;
using PARI::CVariant;
using UICI::CUIConfirmationToken;
using UICI::CUIConfirmationTokenPtr;

// A token over a system step's token, as the UI manager makes them.
inline CUIConfirmationTokenPtr stepToken(ui_testing::StepDone& step)
{
    return CUIConfirmationTokenPtr(new CUIConfirmationToken(step.token(), nullptr));
}

// Calls in the order they reached the fakes, as "name:call".
class CallLog {
public:
    void add(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> entries;
        entries.swap(m_entries);
        return entries;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// A plain thing with set answers that keeps the tokens it gets.
class FakeThing : public UICI::IUIThing {
public:
    FakeThing(CallLog& log, std::string name, bool answer = true) : m_log(log), m_name(std::move(name)), m_answer(answer) {}
    bool create() override { return note("create"); }
    bool loadParameters() override { return note("loadParameters"); }
    bool connect() override { return note("connect"); }
    void initialize(CUIConfirmationTokenPtr token) override
    {
        note("initialize");
        tokens.push_back(token);
    }
    void deinitialize(CUIConfirmationTokenPtr token) override
    {
        note("deinitialize");
        tokens.push_back(token);
    }
    void terminate() override { note("terminate"); }

    std::vector<CUIConfirmationTokenPtr> tokens;

private:
    bool note(const char* call)
    {
        m_log.add(m_name + ":" + call);
        return m_answer;
    }
    CallLog& m_log;
    std::string m_name;
    bool m_answer;
};

// Records its hooks; keeps the token of each step while keepTokens is set, hands it to its
// children otherwise.
template <class Base>
class TRecordingReactive : public Base {
public:
    TRecordingReactive(CallLog& log, std::string name, OXF::OMThread* thread) : Base(thread), m_log(log), m_name(std::move(name)) {}
    void onInitialize(CUIConfirmationTokenPtr token) override { step("onInitialize", std::move(token)); }
    void onDeinitialize(CUIConfirmationTokenPtr token) override { step("onDeinitialize", std::move(token)); }
    void onStart() override
    {
        note("onStart");
        Base::onStart();
    }
    void onTerminate() override
    {
        note("onTerminate");
        Base::onTerminate();
    }
    std::string getName() const override { return m_name; }
    void onMsgTerminateSystem(const MSBI::CMsgTerminateSystem&) override { note("bus"); }
    // Lets the kept token go (any thread).
    void release() { kept = nullptr; }

    std::atomic<bool> keepTokens{false};
    CUIConfirmationTokenPtr kept;

protected:
    void note(const std::string& call) { m_log.add(m_name + ":" + call); }

private:
    void step(const char* call, CUIConfirmationTokenPtr token)
    {
        note(call);
        if (keepTokens) {
            kept = token;
        } else if (std::string(call) == "onInitialize") {
            this->getChildren()->initialize(token);
        } else {
            this->getChildren()->deinitialize(token);
        }
    }
    CallLog& m_log;
    std::string m_name;
};

using FakeReactive = TRecordingReactive<UICI::IUIReactiveAndMsgHandler>;

// A sub-application that records its hooks and what it was told.
class FakeSubApp : public TRecordingReactive<UICI::IUISubApp> {
public:
    using TRecordingReactive::TRecordingReactive;
    void onEnterSetup() override { note("onEnterSetup"); }
    void onExitSetup() override { note("onExitSetup"); }
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override
    {
        note("onSystemModeChanged " + std::to_string(runMode) + " " + std::to_string(subMode));
    }
    void prepareModeChange(CUIConfirmationTokenPtr token) override
    {
        note("prepareModeChange");
        if (keepTokens) kept = token;
    }
};

// The framework with messaging on and a worker "UIT" for the UI objects.
class UIFrameTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        UICI::IUIMainApp::resetLanguageCheck();
        ui = worker("UIT");
    }
    void TearDown() override
    {
        MessagingTest::TearDown();
        PARI::CMsgPARParameterChanged::resetLastParameters();
    }

    // Announces the parameter (from the UI worker, as the parameter package would from its
    // thread) and waits until the UI worker has taken it.
    void announce(std::int32_t id, CVariant* defaultValue, CVariant* min = nullptr, CVariant* max = nullptr, CVariant* temp = nullptr)
    {
        MMU::CRcPtr<CParameter> parameter(new CParameter(id, defaultValue, min, max));
        if (temp != nullptr) parameter->setTemp(temp);
        ui.run([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(parameter);
        });
        ui.flush();
    }
    // Deletes a reactive object on the UI worker.
    template <class T>
    void destroy(T* object)
    {
        ui.run([object] { delete object; });
    }

    Worker ui{};
};

// Records the change requests of the ids it listens to, on a thread of its own.
class ChangeProbe : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    explicit ChangeProbe(std::initializer_list<std::int32_t> ids)
    {
        for (std::int32_t id : ids) subscribe(id, true);
    }
    void receive(const PARI::CMsgPARChangeParameter& message) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(message.getParameter());
    }
    std::vector<MMU::CRcPtrConst<CParameter>> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    std::mutex m_mutex;
    std::vector<MMU::CRcPtrConst<CParameter>> m_requests;
};

}  // namespace uici_testing
