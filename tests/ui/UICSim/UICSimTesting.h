// Helpers of the simulator's display tests: the application bus on the stepped tick (with the
// system manager, as the bus tests build it), messaging started, the window thread "WinThread"
// made for a window-thread owner as the display's holder does, a registry store of the test's
// own, and on a worker "PFE" the fake emulator (answering every change request of the items it
// describes) and the message spy. Objects made with onWindow are built on the window thread and
// released there at the end; a kit screen and presentation manager on the window thread can be
// set up for drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "messaging/BusTesting.h"
#include "platform/Registry.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "support/FakeEmulator.h"
#include "support/GoldenImage.h"
#include "support/MessageSpy.h"
#include "ui/UIF/CUIFModel.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/IUIFReferenceCounted.h"
#include "ui/UUII/CUUIWinThread.h"
#include "ui/UUII/CUUIWinThreadHolder.h"

namespace uicsim_testing {

using testing_support::FakeEmulator;
using testing_support::MessageSpy;

// Counts the notifications of a model.
struct Notifications : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    std::atomic<int> count{0};
};

class SimTest : public bus_testing::BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        m_previousRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(base / "registry");
        MSGI::IMsgChannel::startMessaging();
        PDCI::CMsgPDCPointingStateChanged::resetState();
        holder = new UUII::CUUIWinThreadHolder;
        THMI::IWinThread::setInstance(holder);
        m_uui = &registered("UUI", 29, 0, true);
        window = UUII::CUUIWinThread::findInstance();
        ASSERT_NE(window, nullptr);
        m_onWindow = &make<thread_manager_testing::OnThread>(static_cast<OXF::OMThread*>(window));
        pfe = worker("PFE");
        pfe.run([this] {
            emulator = new FakeEmulator([this] { return static_cast<std::int64_t>(ticks.now().count()); });
            spy = new MessageSpy;
        });
    }
    void TearDown() override
    {
        onWindowThread([this] {
            for (auto& [model, counter] : m_counters) model->detach(counter.get());
            m_counters.clear();
            m_held.clear();
            m_owned.clear();
            if (m_presentation) {
                for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) delete *it;
                m_roots.clear();
                m_presentation->Execute();
                PegThing::SetPresentationManagerPtr(nullptr);
                PegThing::SetMessageQueuePtr(nullptr);
                PegThing::SetScreenPtr(nullptr);
                m_presentation.reset();
                m_queue.reset();
                screen.reset();
                PegThing::DeleteDestroyed();
                UIF::CUIFPendingArea::flushInvalidArea();
            }
        });
        pfe.run([this] {
            delete spy;
            delete emulator;
        });
        drop(*m_uui);
        if (THMI::IWinThread::findInstance()) THMI::IWinThread::endInstance();
        EXPECT_TRUE(testing_support::eventually([] { return UUII::CUUIWinThread::findInstance() == nullptr; })) << "the window thread ends";
        host::setRegistryFile(m_previousRegistry);
        PDCI::CMsgPDCPointingStateChanged::resetState();
        BusTest::TearDown();
    }

    // Runs the code on the window thread and waits until it has run.
    void onWindowThread(std::function<void()> code) { ASSERT_TRUE(m_onWindow->run(std::move(code))); }
    // An object made on the window thread, held (one reference) until the end of the test.
    template <class T, class... Args>
    T* onWindow(Args... args)
    {
        T* object = nullptr;
        onWindowThread([&] {
            object = new T(args...);
            if constexpr (std::is_base_of_v<UIF::IUIFReferenceCounted, T>) {
                m_held.emplace_back(object);
            } else {
                m_owned.emplace_back(object, [](void* p) { delete static_cast<T*>(p); });
            }
        });
        return object;
    }
    // Counts the model's notifications from now to the end of the test.
    Notifications& countNotifications(UIF::CUIFModel* model)
    {
        auto counter = std::make_unique<Notifications>();
        Notifications& counted = *counter;
        onWindowThread([&] {
            model->attach(counter.get());
            m_counters.emplace_back(MMU::CRcPtr<UIF::CUIFModel>(model), std::move(counter));
        });
        return counted;
    }
    // Lets the window thread and the emulator take what is queued, back and forth.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            onWindowThread([] {});
            pfe.flush();
        }
    }
    // Moves the stepped time on by the milliseconds, settling after every tick.
    void advance(int milliseconds)
    {
        for (int i = 0; i < milliseconds / 10; ++i) {
            step(1);
            settle();
        }
    }
    std::int64_t now() const { return static_cast<std::int64_t>(ticks.now().count()); }

    // A screen, queue and presentation manager (white) of the size on the window thread.
    void startScreen(int width, int height)
    {
        onWindowThread([&] {
            screen = std::make_unique<L32Screen>(PegRect(0, 0, width - 1, height - 1));
            m_queue = std::make_unique<PegMessageQueue>();
            m_presentation = std::make_unique<PegPresentationManager>(PegRect(0, 0, width - 1, height - 1));
            PegThing::SetScreenPtr(screen.get());
            PegThing::SetMessageQueuePtr(m_queue.get());
            PegThing::SetPresentationManagerPtr(m_presentation.get());
            m_presentation->SetColor(PegRGB(255, 255, 255));
        });
    }
    // Adds the thing to the presentation manager (on the window thread); deleted at the end.
    void show(PegThing* thing)
    {
        m_presentation->Add(thing, false);
        m_roots.push_back(thing);
    }
    void redraw()
    {
        onWindowThread([&] { m_presentation->Redraw(m_presentation->mReal); });
    }
    COLORVAL pixel(int x, int y) const { return screen->GetDrawingRow(y)[x] & PegRGBMask; }
    ::testing::AssertionResult matchesGolden(const std::string& name, const PegRect& area)
    {
        return testing_support::matchesGolden(screen->GetDrawingRow(area.wTop) + area.wLeft, area.Width(), area.Height(),
                                              screen->GetXRes(), testing_support::goldenFile("ui/UICSim", name));
    }
    PegPresentationManager* presentation() const { return m_presentation.get(); }

    UUII::CUUIWinThreadHolder* holder = nullptr;
    UUII::CUUIWinThread* window = nullptr;
    messaging_testing::Worker pfe{nullptr, nullptr};
    FakeEmulator* emulator = nullptr;
    MessageSpy* spy = nullptr;
    std::unique_ptr<L32Screen> screen;

private:
    thread_manager_testing::Owner* m_uui = nullptr;
    thread_manager_testing::OnThread* m_onWindow = nullptr;
    std::filesystem::path m_previousRegistry;
    std::vector<MMU::CRcPtr<UIF::IUIFReferenceCounted>> m_held;
    std::vector<std::unique_ptr<void, void (*)(void*)>> m_owned;
    std::vector<std::pair<MMU::CRcPtr<UIF::CUIFModel>, std::unique_ptr<Notifications>>> m_counters;
    std::unique_ptr<PegMessageQueue> m_queue;
    std::unique_ptr<PegPresentationManager> m_presentation;
    std::vector<PegThing*> m_roots;
};

}  // namespace uicsim_testing
