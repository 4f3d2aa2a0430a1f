// Helpers of the display tests: a fixture with the framework on a stepped tick, the thread
// manager, messaging started, the window-thread holder installed and the window thread made
// for a window-thread owner, with a runner that runs code on it; a host adapter without a
// window that runs a presentation loop of its own and records what it pops; a confirmation
// callback that records the end of a step.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/ThreadManagerTesting.h"
#include "framework/THMI/IWinThread.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "platform/peg/PegPresentationManager.h"
#include "support/TraceLineCollector.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/IManagerCB.h"
#include "ui/UUII/CQelPegMessageQueue.h"
#include "ui/UUII/CUUIWinThread.h"
#include "ui/UUII/CUUIWinThreadHolder.h"
#include "ui/UUII/IUUIWinMsgAdapter.h"

namespace ui_testing {

using testing_support::eventually;

// Records the end of a step.
class StepDone : public SYMI::IManagerCB {
public:
    void stepDone() override { done = true; }
    void fatalError() override { failed = true; }
    SYMI::CConfirmationTokenPtr token() { return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(this)); }
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
};

// A receiver of the pointing messages that records {action, button, x, y} of each.
class Pointer : public PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedReceiver {
public:
    void receive(const PDCI::CMsgPDCPointingStateChanged& m) override
    {
        std::lock_guard lock(mutex);
        seen.push_back({m.getAction(), m.getButton(), m.getPositionX(), m.getPositionY()});
    }
    std::vector<std::array<std::int32_t, 4>> all()
    {
        std::lock_guard lock(mutex);
        return seen;
    }
    std::mutex mutex;
    std::vector<std::array<std::int32_t, 4>> seen;
};

// A host without a window: run installs the kit's queue and a presentation manager, releases
// the token and pops until the exit message, recording every message; a message of type
// kNestedPop pops once more inside its handling (as a modal window does).
class FakeAdapter : public UUII::IUUIWinMsgAdapter {
public:
    static constexpr std::uint16_t kNestedPop = 0x4100;

    struct Log {
        std::mutex mutex;
        std::vector<PegMessage> popped;
        std::atomic<bool> running{false};
        std::atomic<bool> ended{false};
        std::atomic<int> wakeUps{0};
        std::atomic<int> prepares{0};
        std::vector<std::uint16_t> types()
        {
            std::lock_guard lock(mutex);
            std::vector<std::uint16_t> t;
            for (const PegMessage& m : popped) t.push_back(m.wType);
            return t;
        }
        std::vector<PegMessage> messages()
        {
            std::lock_guard lock(mutex);
            return popped;
        }
    };

    explicit FakeAdapter(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    ~FakeAdapter() override { m_log->ended = true; }

    void run(SYMI::CConfirmationTokenPtr token) override
    {
        UUII::CQelPegMessageQueue queue;
        PegPresentationManager presentation(PegRect(0, 0, 479, 272));
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
        token = nullptr;
        m_log->running = true;
        popUntilExit(queue);
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        m_log->running = false;
    }
    void wakeUp() override { ++m_log->wakeUps; }
    void prepareTerminate(SYMI::CConfirmationTokenPtr token) override
    {
        ++m_log->prepares;
        IUUIWinMsgAdapter::prepareTerminate(token);
    }

private:
    void popUntilExit(UUII::CQelPegMessageQueue& queue)
    {
        for (;;) {
            PegMessage message;
            queue.Pop(message);
            {
                std::lock_guard lock(m_log->mutex);
                m_log->popped.push_back(message);
            }
            if (message.wType == PM_EXIT) return;
            if (message.wType == kNestedPop) {
                PegMessage inner;
                queue.Pop(inner);
                std::lock_guard lock(m_log->mutex);
                m_log->popped.push_back(inner);
                if (inner.wType == PM_EXIT) return;
            }
        }
    }

    std::shared_ptr<Log> m_log;
};

class WindowThreadTest : public thread_manager_testing::ThreadManagerTest {
protected:
    void SetUp() override
    {
        ThreadManagerTest::SetUp();
        TCSI::setTraceController(&lines);
        createManager();
        MSGI::IMsgChannel::resetMessaging();
        MSGI::IMsgChannel::startMessaging();
        holder = new UUII::CUUIWinThreadHolder;
        THMI::IWinThread::setInstance(holder);
        registered("UUI", 29, 0, true);
        window = UUII::CUUIWinThread::findInstance();
        ASSERT_NE(window, nullptr);
        runner = &make<thread_manager_testing::OnThread>(static_cast<OXF::OMThread*>(window));
    }
    void TearDown() override
    {
        // The owners leave the window thread before it ends.
        owners.clear();
        if (THMI::IWinThread::findInstance()) THMI::IWinThread::endInstance();
        EXPECT_TRUE(eventually([] { return UUII::CUUIWinThread::findInstance() == nullptr; })) << "the window thread ends";
        ThreadManagerTest::TearDown();
        MSGI::IMsgChannel::resetMessaging();
    }
    // Runs the code on the window thread and waits until it has run.
    void onWindowThread(std::function<void()> code) { ASSERT_TRUE(runner->run(std::move(code))); }
    // Starts the fake host and waits until its loop runs.
    std::shared_ptr<FakeAdapter::Log> startFake(StepDone& step)
    {
        auto log = std::make_shared<FakeAdapter::Log>();
        window->startWinLoop(new FakeAdapter(log), step.token());
        EXPECT_TRUE(eventually([&] { return log->running.load(); }));
        return log;
    }
    void push(std::uint16_t type, int x = 0, int y = 0, std::int32_t data = 0, PegThing* target = nullptr)
    {
        onWindowThread([&] {
            PegMessage m(type, target);
            m.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
            m.lData = data;
            window->pushPegMessage(m);
        });
    }

    testing_support::TraceLineCollector lines;
    UUII::CUUIWinThreadHolder* holder = nullptr;
    UUII::CUUIWinThread* window = nullptr;
    thread_manager_testing::OnThread* runner = nullptr;
};

}  // namespace ui_testing
