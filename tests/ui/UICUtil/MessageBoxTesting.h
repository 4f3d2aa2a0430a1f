// Helpers of the message-box tests: the window thread with a host that runs the kit's loop,
// a box factory whose boxes run the real modal loop over an empty content and record their
// kind and text, a tool thread that sends requests and records the answers, and the service with
// its bus answers recorded.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "ui/UICI/CMsgUICMessageBoxClose.h"
#include "ui/UICI/CMsgUICMessageBoxResult.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICUtil/CUIMsgBusMsgBox.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UITesting.h"

namespace msgbox_testing {

using testing_support::eventually;

using UICUtil::IUIWinMsgBox;

// Supplies nothing but the content. The modal loop and the passing of the result come from the
// base class, so the tests exercise the real ones.
class TestBox : public IUIWinMsgBox {
public:
    using IUIWinMsgBox::IUIWinMsgBox;
    PegThing* createContent() override { return new PegThing(PegRect(0, 0, 9, 9), 0, 0); }
};

// Runs each box modally; the boxes open now, innermost last.
class TestFactory : public IUIWinMsgBox::IFactory {
public:
    // Blocks its caller until the box is answered. The box lives in this stack frame, so the
    // pointers in open and *openBox are valid only until execute returns. A request served inside
    // the loop can enter execute again, which puts a second box behind the first.
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, IUIWinMsgBox** openBox) override
    {
        TestBox box(kind, text, parameter);
        // The caller gets the pointer before the loop starts, because doModal does not return
        // until the box is over and the pointer would then be useless for closing it.
        if (openBox != nullptr) *openBox = &box;
        {
            // The lock must be released before doModal. Held through the loop, it would block
            // shownNow and openCount on the test thread, and a nested execute would lock the same
            // non-recursive mutex twice on one thread.
            std::lock_guard lock(mutex);
            // A null text is recorded as an empty string, since std::string must not be built from
            // a null pointer.
            shown.emplace_back(kind, text == nullptr ? "" : text);
            open.push_back(&box);
            // Keeps the greatest nesting seen: a box opened inside another makes it 2, and it
            // stays 2 after both have closed.
            if (int(open.size()) > deepest) deepest = int(open.size());
        }
        const std::int32_t result = box.doModal();
        std::lock_guard lock(mutex);
        // Removes this box by its address instead of popping the last entry, and does so before
        // the box is destroyed on return.
        std::erase(open, &box);
        return result;
    }
    // Returns a copy made under the lock, so the caller can compare it while the window thread
    // goes on adding entries.
    std::vector<std::pair<std::int32_t, std::string>> shownNow()
    {
        std::lock_guard lock(mutex);
        return shown;
    }
    std::size_t openCount()
    {
        std::lock_guard lock(mutex);
        return open.size();
    }

    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::string>> shown;
    std::vector<IUIWinMsgBox*> open;
    int deepest = 0;
};

// The service, with the answers to bus requests recorded instead of posted.
class TestService : public UICUtil::CUIMsgBusMsgBox {
public:
    TestService(std::atomic<bool>& gone) : CUIMsgBusMsgBox(nullptr), m_gone(gone) {}
    // The flag belongs to the fixture and outlives the service. TearDown polls it, because the
    // service pointer itself cannot be asked once the object is gone.
    ~TestService() override { m_gone = true; }
    std::vector<std::pair<std::int32_t, std::int32_t>> busResults()
    {
        std::lock_guard lock(mutex);
        return results;
    }

protected:
    // Takes ownership of the result: both numbers are copied out before the message is deleted.
    void postBusResult(MSBI::CMsgUIMessageBoxResult* result) override
    {
        std::lock_guard lock(mutex);
        results.emplace_back(result->getId(), result->getResult());
        delete result;
    }

private:
    std::atomic<bool>& m_gone;
    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::int32_t>> results;
};

// Sends requests from its thread and records the typed answers.
class Tool : public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender,
             public UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseSender,
             public UICI::CMsgUICMessageBoxResult::CMsgUICMessageBoxResultReceiver {
public:
    void receive(const UICI::CMsgUICMessageBoxResult& m) override
    {
        std::lock_guard lock(mutex);
        results.emplace_back(m.getBoxId(), m.getResult());
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> taken()
    {
        std::lock_guard lock(mutex);
        return results;
    }

    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::int32_t>> results;
};

class MessageBoxTest : public ui_testing::WindowThreadTest {
protected:
    void SetUp() override
    {
        WindowThreadTest::SetUp();
        log = startFake(hostStarted);
        factory = new TestFactory;
        IUIWinMsgBox::IFactory::setInstance(factory);
        OXF::OMThread* toolThread = registered("TOOL", 20).getThread();
        toolRunner = &make<thread_manager_testing::OnThread>(toolThread);
        // The tool is made on the thread that later sends through it, and TearDown deletes it
        // there too.
        ASSERT_TRUE(toolRunner->run([&] { tool = new Tool; }));
        onWindowThread([&] { service = new TestService(serviceGone); });
        ASSERT_TRUE(service->startOnThread(window));
        ui_testing::StepDone step;
        service->initialize(uici_testing::stepToken(step));
        // The initialize step reports its end through the token, so start is called only after
        // that report.
        ASSERT_TRUE(eventually([&] { return step.done.load(); }));
        service->start();
        // Waits for the started state, so that a test's first show does not race with the start.
        ASSERT_TRUE(eventually([&] { return service->isIn(UICI::IUIReactive::kStarted); }));
    }
    void TearDown() override
    {
        // The next line counts on id 0 closing all boxes still open. A box left open would keep
        // execute and its loop on the window thread's stack while the service is taken down.
        close(0);
        EXPECT_TRUE(openBoxes(0));
        ui_testing::StepDone down;
        service->deinitialize(uici_testing::stepToken(down));
        EXPECT_TRUE(eventually([&] { return down.done.load(); }));
        service->terminate();
        EXPECT_TRUE(eventually([&] { return serviceGone.load(); }));
        ASSERT_TRUE(toolRunner->run([&] { delete tool; }));
        WindowThreadTest::TearDown();
        // The factory goes last, after the service and the base fixture's TearDown, so it is still
        // installed for as long as boxes could be asked for.
        IUIWinMsgBox::IFactory::deleteInstance();
    }

    std::uint32_t show(std::int32_t type, const std::string& text)
    {
        std::uint32_t id = 0;
        // Tool inherits a send from each of two sender bases, so a plain call would be ambiguous
        // and the base has to be named. The id is written through the reference and read as soon
        // as run returns.
        EXPECT_TRUE(toolRunner->run([&] { id = tool->UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(type, text); }));
        return id;
    }
    void close(std::int32_t id)
    {
        EXPECT_TRUE(toolRunner->run([&] { tool->UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseSender::send(id); }));
    }
    // Answers the innermost open box.
    void answerTop(std::int32_t code)
    {
        // Ends only the last box in the list; an outer box keeps running its loop. With no box
        // open the call does nothing.
        onWindowThread([&] {
            if (!factory->open.empty()) factory->open.back()->endModal(code);
        });
    }
    // Polls, because a request sent from the tool thread opens or closes its box later, on the
    // window thread.
    bool openBoxes(std::size_t n) { return eventually([&] { return factory->openCount() == n; }); }
    // The service's counts, read on its thread.
    std::size_t requests()
    {
        std::size_t count = 0;
        onWindowThread([&] { count = service->getRequestCount(); });
        return count;
    }
    std::int32_t closedBoxes()
    {
        std::int32_t count = 0;
        onWindowThread([&] { count = service->getClosedCount(); });
        return count;
    }
    std::size_t waitingRequests()
    {
        std::size_t count = 0;
        onWindowThread([&] { count = service->getWaitingCount(); });
        return count;
    }

    ui_testing::StepDone hostStarted;
    std::shared_ptr<ui_testing::FakeAdapter::Log> log;
    TestFactory* factory = nullptr;
    thread_manager_testing::OnThread* toolRunner = nullptr;
    Tool* tool = nullptr;
    TestService* service = nullptr;
    // Starts false and is set by the destructor of TestService. It must stay a member here, since
    // the service holds a reference to it.
    std::atomic<bool> serviceGone{false};
};

}  // namespace msgbox_testing
