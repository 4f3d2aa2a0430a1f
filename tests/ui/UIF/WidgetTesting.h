// Helpers of the widget tests: the kit on a screen that counts its memory-to-screen passes,
// widgets added to the presentation manager and deleted after the test, the pending area
// flushed after each batch of messages (as the window thread does), pictures made of one
// colour, aspects built in one call, monospaced test fonts and a font provider over them,
// and actions that count their runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/peg/PegTesting.h"
#include "support/ScopedOSService.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/CUIFSimpleBitmapProvider.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UIF/IUIFActionPosCB.h"
#include "ui/UIF/IUIFFontProvider.h"

namespace widget_testing {

// A screen that counts the passes that copy drawn pixels to the display.
class CountingScreen : public L32Screen {
public:
    using L32Screen::L32Screen;
    void memoryToScreen() override
    {
        ++passes;
        shown.push_back(GetInvalidRect());
        L32Screen::memoryToScreen();
    }
    int passes = 0;
    std::vector<PegRect> shown;
};

// A picture of one colour, with a transparent colour when asked.
class Picture {
public:
    Picture(int width, int height, COLORVAL colour) : m_pixels(std::size_t(width) * height, colour)
    {
        bitmap.wWidth = std::uint16_t(width);
        bitmap.wHeight = std::uint16_t(height);
        bitmap.pStart = reinterpret_cast<std::uint8_t*>(m_pixels.data());
        provider = new UIF::CUIFSimpleBitmapProvider(&bitmap);
    }
    // The pixel (x, y) gets the colour.
    void set(int x, int y, COLORVAL colour) { m_pixels[std::size_t(y) * bitmap.wWidth + x] = colour; }
    PegBitmap bitmap;
    MMU::CRcPtr<UIF::CUIFSimpleBitmapProvider> provider;

private:
    std::vector<COLORVAL> m_pixels;
};

// Counts its runs and remembers the last source.
class CountingAction : public UIF::IUIFActionCB {
public:
    explicit CountingAction(std::vector<std::string>* log = nullptr, std::string name = {}) : m_log(log), m_name(std::move(name)) {}
    void execute(PegThing* source) override
    {
        ++runs;
        last = source;
        if (m_log) m_log->push_back(m_name);
    }
    int runs = 0;
    PegThing* last = nullptr;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Record the pointer events and the gesture kinds they get.
class PointerRecorder : public UIF::IUIFActionPosCB {
public:
    void onPointer(PegThing*, const UIF::CUIFPointerEvent& event) override { events.push_back(event); }
    std::vector<UIF::CUIFPointerEvent> events;
};

class GestureRecorder : public UIF::IUIFActionGestureCB {
public:
    void onGesture(PegThing*, const UIF::CUIFGestureEvent& event) override { gestures.push_back(event.kind); }
    std::vector<std::int32_t> gestures;
};

// A font of blank glyphs, every one width pixels wide, height pixels high.
class MonoFont {
public:
    MonoFont(int width, int height) : m_offsets(257), m_data(std::size_t(256 * width / 8 + 1) * height)
    {
        for (int i = 0; i <= 256; ++i) m_offsets[i] = std::uint16_t(i * width);
        font.uHeight = std::uint8_t(height);
        font.uAscent = std::uint8_t(height);
        font.wBytesPerLine = std::uint16_t(256 * width / 8 + 1);
        font.wFirstChar = 0;
        font.wLastChar = 255;
        font.pOffsets = m_offsets.data();
        font.pData = m_data.data();
    }
    PegFont font;

private:
    std::vector<std::uint16_t> m_offsets;
    std::vector<std::uint8_t> m_data;
};

// Font indices 0 to 3 answer the small font, 4 to 7 the large one.
class TwoFontProvider : public UIF::IUIFFontProvider {
public:
    TwoFontProvider(const PegFont* small, const PegFont* large) : m_small(small), m_large(large) {}
    const PegFont* getFontByIndex(int index) override { return index < 4 ? m_small : m_large; }

private:
    const PegFont* m_small;
    const PegFont* m_large;
};

// An aspect of the state index with a fill, a frame colour and a frame style (a negative
// colour: not set).
inline UIF::CUIFVisualAspect* aspect(std::int32_t index, std::int64_t fill, std::int64_t frame = -1, std::int32_t style = 0)
{
    auto* a = new UIF::CUIFVisualAspect(index);
    if (fill >= 0) a->fillColor().setRGBValue(std::uint32_t(fill));
    if (frame >= 0) a->frameColor().setRGBValue(std::uint32_t(frame));
    a->frameStyle() = style;
    return a;
}

class WidgetTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 272;

    void SetUp() override
    {
        // Pools (popup panels) need the OS service.
        osService = std::make_unique<ScopedOSService>();
        screen = std::make_unique<CountingScreen>(PegRect(0, 0, kWidth - 1, kHeight - 1));
        queue = std::make_unique<PegMessageQueue>();
        presentation = std::make_unique<PegPresentationManager>(PegRect(0, 0, kWidth - 1, kHeight - 1));
        PegThing::SetScreenPtr(screen.get());
        PegThing::SetMessageQueuePtr(queue.get());
        PegThing::SetPresentationManagerPtr(presentation.get());
        presentation->SetColor(PegRGB(255, 255, 255));
    }
    void TearDown() override
    {
        for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) delete *it;
        m_roots.clear();
        settle();
        PegThing::SetPresentationManagerPtr(nullptr);
        presentation.reset();
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
        queue.reset();
        screen.reset();
        PegThing::DeleteDestroyed();
        UIF::CUIFPendingArea::flushInvalidArea();
        osService.reset();
    }

    // Shows the thing on the presentation manager; it is deleted after the test.
    template <class T>
    T* show(T* thing)
    {
        presentation->Add(thing, false);
        m_roots.push_back(thing);
        return thing;
    }
    // Deleted after the test, not shown.
    template <class T>
    T* keep(T* thing)
    {
        m_roots.push_back(thing);
        return thing;
    }
    void forget(PegThing* thing) { std::erase(m_roots, thing); }

    void post(std::uint16_t type, int x = 0, int y = 0, PegThing* target = nullptr, std::int32_t data = 0)
    {
        PegMessage mesg(type, target);
        mesg.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
        mesg.lData = data;
        queue->Push(mesg);
    }
    // Serves the queue and draws the pending area, as the window thread does after a batch.
    void settle()
    {
        if (presentation) presentation->Execute();
        UIF::CUIFPendingArea::flushInvalidArea();
    }
    void press(int x, int y) { post(PM_LBUTTONDOWN, x, y, nullptr, 1), settle(); }
    void releaseAt(int x, int y) { post(PM_LBUTTONUP, x, y), settle(); }
    void moveTo(int x, int y, bool down) { post(PM_POINTER_MOVE, x, y, nullptr, down ? 1 : 0), settle(); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            queue->TimerTick();
            settle();
        }
    }
    // Everything drawn again.
    void redraw()
    {
        presentation->Redraw(presentation->mReal);
    }
    COLORVAL pixel(int x, int y) const { return screen->GetDrawingRow(y)[x] & PegRGBMask; }
    ::testing::AssertionResult matchesGolden(const std::string& name, const PegRect& area)
    {
        return testing_support::matchesGolden(screen->GetDrawingRow(area.wTop) + area.wLeft, area.Width(), area.Height(), kWidth,
                                              testing_support::goldenFile("ui/UIF", name));
    }

    std::unique_ptr<ScopedOSService> osService;
    std::unique_ptr<CountingScreen> screen;
    std::unique_ptr<PegMessageQueue> queue;
    std::unique_ptr<PegPresentationManager> presentation;

private:
    std::vector<PegThing*> m_roots;
};

}  // namespace widget_testing
