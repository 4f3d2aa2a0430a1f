// The display kit a window test builds its window into: a 480 x 272 screen with its message
// queue and presentation, the shipped fonts, the picture and style factories. The fixture puts
// the shipped pictures and fonts into its data root, brings the kit up on the UI worker
// before it makes its sub-application and takes it down there after the sub-application. A
// fixture that answers modal boxes from the queue gives its own queue class. A widget the test
// reaches by id and does not find (a description that did not build) fails the test, and a panel
// of nothing stands in for it, so that the test goes on to its end.
//
// A sub-application lives as the main application runs it: initialised when its run mode is
// entered (initializeSubApp), and at the program's end deinitialised and terminated
// (endSubApp), after which the framework deletes it; nothing it subscribed is left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "messaging/MessagingTesting.h"
#include "support/BuildPaths.h"
#include "support/ThreadTesting.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUISkins.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFPendingArea.h"

namespace window_kit_testing {

template <class Queue = PegMessageQueue>
class TWindowKit {
protected:
    static constexpr int kKitWidth = 480;
    static constexpr int kKitHeight = 272;

    // The shipped pictures and fonts, into the data root.
    static void copyKitFiles(const std::filesystem::path& root)
    {
        namespace fs = std::filesystem;
        const fs::path shipped(QEL_SHIPPED_DATA_DIR);
        fs::copy_file(fs::path(QEL_SHIPPED_DATA_DIR) / "ui_graphics.zip", root / "ui_graphics.zip");
        for (const char* name : {"ui_font_small.bin", "ui_font_medium.bin", "ui_font_default.bin", "ui_font_bold.bin"})
            fs::copy_file(shipped / name, root / name);
    }
    // On the UI worker.
    void kitUp()
    {
        PegThing::SetScreenPtr(&screen);
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
        presentation.SetColor(PegRGB(255, 255, 255));
        fonts = new UICZorva::CVX2Fonts;
        factory = new UICUtil::CUIBitmapStreamFactory;
        styles = new UICUtil::CUIVisualStyleFactory;
        UIF::CUIFLoadableBitmapProvider::freeAll();
    }
    // On the UI worker, once the sub-application is gone.
    void kitDown()
    {
        m_standIn.reset();
        UICUtil::CUISkins::CBackgroundImagePresentationModel::destroyInstance();
        UIF::CUIFLoadableBitmapProvider::freeAll();
        delete styles;
        delete factory;
        delete fonts;
        styles = nullptr;
        factory = nullptr;
        fonts = nullptr;
        UIF::CUIFPendingArea::flushInvalidArea();
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
    }
    // On the UI worker: the pending messages, redraws and deletions done.
    void settleHere()
    {
        presentation.Execute();
        UIF::CUIFPendingArea::flushInvalidArea();
        PegThing::DeleteDestroyed();
    }
    // On the UI worker: display timer ticks, each settled.
    void ticksHere(int n)
    {
        for (int i = 0; i < n; ++i) {
            queue.TimerTick();
            settleHere();
        }
    }

    // The widget found for the id; without one, a failure and the stand-in.
    UIF::CUIFWidget& present(UIF::CUIFWidget* widget, const char* id) const
    {
        if (widget != nullptr) return *widget;
        ADD_FAILURE() << "no widget \"" << id << "\" on the screen";
        if (!m_standIn) m_standIn = std::make_unique<UIF::CUIFPanel>(0, 0, 1, 1, std::uint16_t(0), std::uint16_t(0));
        return *m_standIn;
    }

    L32Screen screen{PegRect(0, 0, kKitWidth - 1, kKitHeight - 1)};
    Queue queue;
    PegPresentationManager presentation{PegRect(0, 0, kKitWidth - 1, kKitHeight - 1)};
    UICZorva::CVX2Fonts* fonts = nullptr;
    UICUtil::CUIBitmapStreamFactory* factory = nullptr;
    UICUtil::CUIVisualStyleFactory* styles = nullptr;

private:
    mutable std::unique_ptr<UIF::CUIFPanel> m_standIn;
};

using WindowKit = TWindowKit<>;

// Initialises the sub-application (made and started on the UI worker) and waits for its
// confirmation.
inline ::testing::AssertionResult initializeSubApp(messaging_testing::Worker& ui, UICI::IUIReactive* app)
{
    ui_testing::StepDone step;
    ui.run([&] { app->initialize(uici_testing::stepToken(step)); });
    if (!testing_support::eventually([&] { return step.done.load(); })) return ::testing::AssertionFailure() << "not initialised";
    ui.flush();
    return ::testing::AssertionSuccess();
}

// Deinitialises the sub-application, waits for its confirmation and terminates it; returns once
// the UI worker has taken what its end queued (it is deleted then). settle runs on the UI worker
// after each of the two, as the window thread's loop would (the kit deletes closed windows
// there). The caller forgets the sub-application.
inline ::testing::AssertionResult endSubApp(messaging_testing::Worker& ui, UICI::IUIReactive* app,
                                            const std::function<void()>& settle)
{
    ui_testing::StepDone step;
    ui.run([&] { app->deinitialize(uici_testing::stepToken(step)); });
    const bool deinitialised = testing_support::eventually([&] { return step.done.load(); });
    ui.run(settle);
    ui.run([&] { app->terminate(); });
    for (int i = 0; i < 4; ++i) ui.flush();
    ui.run(settle);
    if (!deinitialised) return ::testing::AssertionFailure() << "not deinitialised";
    return ::testing::AssertionSuccess();
}

}  // namespace window_kit_testing
