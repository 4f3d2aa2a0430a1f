// The display kit a window test builds its window into: a 480 x 272 screen with its message
// queue and presentation, the shipped fonts, the picture and style factories. The fixture puts
// the shipped pictures and fonts into its data root, brings the kit up on the UI worker
// before it makes its sub-application and takes it down there after the sub-application. A
// fixture that answers modal boxes from the queue gives its own queue class.
#pragma once

#include <filesystem>

#include "support/BuildPaths.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUISkins.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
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

    L32Screen screen{PegRect(0, 0, kKitWidth - 1, kKitHeight - 1)};
    Queue queue;
    PegPresentationManager presentation{PegRect(0, 0, kKitWidth - 1, kKitHeight - 1)};
    UICZorva::CVX2Fonts* fonts = nullptr;
    UICUtil::CUIBitmapStreamFactory* factory = nullptr;
    UICUtil::CUIVisualStyleFactory* styles = nullptr;
};

using WindowKit = TWindowKit<>;

}  // namespace window_kit_testing
