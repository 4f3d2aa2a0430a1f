// Drawing the display with the GUI kit: a full redraw of a 480 x 272 screen of 200 small
// buttons (frame, fill, label), and the update of one button's dirty rectangle, each beside a
// plain memcpy of the same pixels (the least that showing them can cost). Both kit figures
// include the copy of the drawn area from the drawing buffer to the display buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"

namespace {

// Sets the cost of drawing with the kit against bare copies. Display connects a screen, a queue
// and a presentation manager through pointers that belong to the PegThing class, and fills the
// manager with a grid of Button objects. Two benchmarks redraw through it, one the whole screen
// and one a single button, and each is paired with a memcpy that reports the same number of bytes
// per pass, so the rates can be compared directly.
constexpr int kWidth = 480;
constexpr int kHeight = 272;
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kButtonWidth = kWidth / kColumns;   // 24
// 272 / 10 rounds down to 27, so the ten rows of buttons cover 270 lines and leave the lowest two
// free.
constexpr int kButtonHeight = kHeight / kRows;    // 27

class Button : public PegThing {
public:
    Button(const PegRect& rect, int number) : PegThing(rect)
    {
        // Numbers run from 0 to 199, so three digits and the terminator fit; snprintf would cut
        // off a longer text.
        std::snprintf(m_label, sizeof m_label, "%d", number);
    }
    void Draw() override
    {
        BeginDraw();
        Rectangle(mReal, PegColor(BLACK, PegRGB(200, 220, 255), CF_FILL), 1);
        DrawText(PegPoint{std::int16_t(mReal.wLeft + 3), std::int16_t(mReal.wTop + 7)}, m_label, PegColor(BLACK, WHITE, CF_NONE),
                 &PegFont13);
        EndDraw();
    }

private:
    char m_label[8];
};

// The kit with its screen and 200 buttons in the presentation manager.
struct Display {
    // The pointers are set on the class, so only one Display may live at a time: a second would
    // replace them, and the first to go would clear them for both.
    Display()
        : screen(PegRect(0, 0, kWidth - 1, kHeight - 1)), presentation(PegRect(0, 0, kWidth - 1, kHeight - 1))
    {
        PegThing::SetScreenPtr(&screen);
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                buttons.push_back(std::make_unique<Button>(
                    PegRect::Sized(c * kButtonWidth, r * kButtonHeight, kButtonWidth, kButtonHeight), r * kColumns + c));
                // The manager gets a raw pointer and the vector keeps ownership. When the vector
                // grows, it moves only the unique_ptrs, so this address stays valid.
                presentation.Add(buttons.back().get(), false);
            }
        }
    }
    ~Display()
    {
        // Without this the buttons would be destroyed after the body, when the class pointers are
        // already null.
        buttons.clear();
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
    }
    L32Screen screen;
    PegMessageQueue queue;
    PegPresentationManager presentation;
    std::vector<std::unique_ptr<Button>> buttons;
};

void BM_FullRedrawOf200Buttons(benchmark::State& state)
{
    Display display;
    for (auto _ : state) {
        display.presentation.Redraw(display.presentation.mReal);
        benchmark::DoNotOptimize(display.screen.GetDisplayRow(0)[0]);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_FullRedrawOf200Buttons);

void BM_FullScreenMemcpy(benchmark::State& state)
{
    std::vector<COLORVAL> from(std::size_t(kWidth) * kHeight, 1);
    std::vector<COLORVAL> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(COLORVAL));
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied pixels as read, so that it can't drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_FullScreenMemcpy);

void BM_DirtyRectangleOfOneButton(benchmark::State& state)
{
    Display display;
    // Paints everything once, so that the loop times only the update.
    display.presentation.Redraw(display.presentation.mReal);
    // Button 105 is row 5, column 5: left 120, top 135, the same place BM_OneButtonMemcpy copies.
    const PegRect area = display.buttons[105]->mReal;
    for (auto _ : state) {
        display.buttons[105]->Invalidate();
        display.presentation.Redraw(area);
        benchmark::DoNotOptimize(display.screen.GetDisplayRow(area.wTop)[area.wLeft]);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kButtonWidth) * kButtonHeight * 4);
}
BENCHMARK(BM_DirtyRectangleOfOneButton);

void BM_OneButtonMemcpy(benchmark::State& state)
{
    std::vector<COLORVAL> from(std::size_t(kWidth) * kHeight, 1);
    std::vector<COLORVAL> to(from.size());
    const int left = 5 * kButtonWidth;
    const int top = 5 * kButtonHeight;
    for (auto _ : state) {
        // The button's lines lie 480 pixels apart, so each needs its own copy; the first starts at
        // pixel 135 * 480 + 120 = 64920.
        for (int y = top; y < top + kButtonHeight; ++y) {
            std::memcpy(to.data() + std::size_t(y) * kWidth + left, from.data() + std::size_t(y) * kWidth + left, kButtonWidth * sizeof(COLORVAL));
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kButtonWidth) * kButtonHeight * 4);
}
BENCHMARK(BM_OneButtonMemcpy);

}  // namespace
