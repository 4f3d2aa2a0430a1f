// Helpers of the sewing UI's tests: the UI worker "UIT" with the kit on a 480 x 272 screen,
// parameters announced from there, a small fixture pattern (two segments, known moves), panels
// that show a snapshot with the given style bits, a picture source that serves named test
// pictures, and golden dumps of a screen area. Every test leaves the process-wide settings of
// the snapshots and views as it found them.
#pragma once

#include "ui/UICI/UICITesting.h"

#include <memory>
#include <string>
#include <vector>

#include "messaging/MSBI/CSewCombinationStitches.h"
#include "parameters/PARI/CRwParamSet.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "support/GoldenImage.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewStitchSnapshot.h"
#include "ui/UICSew/ISewCombinationPosition.h"
#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"
#include "ui/UICSew/CUICSewStitchView.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/CUIFSimpleBitmapProvider.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace sew_testing {

using MSBI::CSewPatternStitches;
using MSBI::CSewSegmentStitches;
using MSBI::CSewStitch;
using UICSew::CUICSewStitchSnapshot;
using UICSew::CUICSewStitchSnapshotPattern;

// Segment 0: a zigzag 3 mm wide and 5 mm long; segment 1 (two repetitions): three straight
// 1 mm stitches, the second of them invalid. References equal the positions.
inline MMU::CRcPtrConst<CSewSegmentStitches> zigzag(std::int32_t xShift = 0)
{
    MMU::CRcPtr<CSewSegmentStitches> segment(new CSewSegmentStitches(0, 1));
    const std::int32_t moves[][2] = {{0, 0}, {1500, 1000}, {-3000, 1000}, {3000, 1000}, {-3000, 1000}, {1500, 1000}};
    std::int32_t x = 0, y = 0;
    for (const auto& m : moves) {
        x += m[0];
        y += m[1];
        segment->addStitch(CSewStitch{0, 1, x + xShift, y, m[0], m[1]});
    }
    return MMU::CRcPtrConst<CSewSegmentStitches>(segment.get());
}

inline MMU::CRcPtrConst<CSewSegmentStitches> straight(std::uint16_t id = 1, std::int32_t step = 1000)
{
    MMU::CRcPtr<CSewSegmentStitches> segment(new CSewSegmentStitches(id, 2));
    for (int i = 0; i < 3; ++i) segment->addStitch(CSewStitch{0, std::uint8_t(i == 1 ? 0 : 1), 0, (i + 1) * step, 0, step});
    return MMU::CRcPtrConst<CSewSegmentStitches>(segment.get());
}

// The pattern with its index, repeat count, parameters 120, 114 and 59 as given (none for -1)
// and the segments.
inline MMU::CRcPtrConst<CSewPatternStitches> pattern(std::uint16_t index, std::uint16_t repeat,
                                                     std::vector<MMU::CRcPtrConst<CSewSegmentStitches>> segments,
                                                     int sideways = -1, int penetration = -1, int type = -1)
{
    MMU::CRcPtr<CSewPatternStitches> stitches(new CSewPatternStitches(index, repeat));
    auto set = std::make_shared<PARI::CRwParamSet>();
    if (sideways >= 0) set->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(120, new PARI::CVariant(bool(sideways)))));
    if (penetration >= 0) set->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(114, new PARI::CVariant(bool(penetration)))));
    if (type >= 0) set->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(59, new PARI::CVariant(std::int32_t(type)))));
    stitches->setParamSet(set);
    for (const auto& s : segments) stitches->addSegment(s);
    return MMU::CRcPtrConst<CSewPatternStitches>(stitches.get());
}

inline MMU::CRcPtrConst<CSewPatternStitches> fixturePattern(std::uint16_t repeat = 1, int sideways = -1, int penetration = -1,
                                                            int type = -1)
{
    return pattern(0, repeat, {zigzag(), straight()}, sideways, penetration, type);
}

// A picture of one colour with a white one-pixel border, as a "bmp" stream.
inline std::vector<std::uint8_t> pictureStream(int width, int height, COLORVAL colour)
{
    std::vector<COLORVAL> pixels(std::size_t(width) * height, colour);
    for (int x = 0; x < width; ++x) pixels[std::size_t(x)] = pixels[std::size_t(height - 1) * width + x] = PegRGB(255, 255, 255);
    for (int y = 0; y < height; ++y) pixels[std::size_t(y) * width] = pixels[std::size_t(y) * width + width - 1] = PegRGB(255, 255, 255);
    PegBitmap bitmap;
    bitmap.wWidth = std::uint16_t(width);
    bitmap.wHeight = std::uint16_t(height);
    bitmap.pStart = reinterpret_cast<std::uint8_t*>(pixels.data());
    std::int32_t length = 0;
    std::unique_ptr<std::uint8_t[]> stream = UIF::CUIFStreamedBitmapProvider::toBmpStream(&bitmap, length);
    return std::vector<std::uint8_t>(stream.get() + 3, stream.get() + length);
}

// A 9 x 9 picture of one colour.
struct Icon {
    explicit Icon(COLORVAL colour = PegRGB(0, 160, 0)) : pixels(81, colour)
    {
        bitmap.wWidth = 9;
        bitmap.wHeight = 9;
        bitmap.pStart = reinterpret_cast<std::uint8_t*>(pixels.data());
        provider = new UIF::CUIFSimpleBitmapProvider(&bitmap);
    }
    std::vector<COLORVAL> pixels;
    PegBitmap bitmap;
    MMU::CRcPtr<UIF::CUIFSimpleBitmapProvider> provider;
};

// Serves "forbiddenfootrange" (orange, 12 x 10) and "sew_penetration_marker" (magenta, 7 x 7).
class TestPictures : public UIF::IUIFBitmapStreamFactory {
public:
    class Reader : public UIF::CUIFStreamedBitmapProvider::IStreamReader {
    public:
        explicit Reader(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
        std::int32_t getSize() override { return std::int32_t(m_bytes.size()); }
        const char* getType() override { return "bmp"; }
        std::int32_t read(std::uint8_t* buffer, std::int32_t maximum) override
        {
            const std::int32_t n = std::min<std::int32_t>(maximum, std::int32_t(m_bytes.size() - m_at));
            std::copy_n(m_bytes.data() + m_at, n, buffer);
            m_at += std::size_t(n);
            return n;
        }

    private:
        std::vector<std::uint8_t> m_bytes;
        std::size_t m_at = 0;
    };
    UIF::CUIFValueModel* createModelLanguages() override { return nullptr; }
    UIF::CUIFValueModel* createModelThemes() override { return nullptr; }
    UIF::CUIFValueModel* createModelTextures() override { return nullptr; }
    const std::uint8_t* bitmapNotFound(const char*, std::int32_t& length) override
    {
        length = 0;
        return nullptr;
    }
    UIF::CUIFStreamedBitmapProvider::IStreamReader* openBitmapStream(const char* name) override
    {
        if (std::string(name) == "forbiddenfootrange") return new Reader(pictureStream(12, 10, PegRGB(255, 140, 0)));
        if (std::string(name) == "sew_penetration_marker") return new Reader(pictureStream(7, 7, PegRGB(255, 0, 255)));
        return nullptr;
    }
    bool exists(const char* name) override { return std::string(name) == "forbiddenfootrange" || std::string(name) == "sew_penetration_marker"; }
    void setLanguage(const char*) override {}
};

class SewUITest : public uici_testing::UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        // The pictures start from what a fresh process has: any sewing control that ran before
        // (a window test's) set the stitch width from its parameters.
        CUICSewStitchSnapshot::resetColors();
        UICSew::CUICSewControl::resetLayout();
        ui.run([&] {
            screen = std::make_unique<L32Screen>(PegRect(0, 0, 479, 271));
            queue = std::make_unique<PegMessageQueue>();
            presentation = std::make_unique<PegPresentationManager>(PegRect(0, 0, 479, 271));
            PegThing::SetScreenPtr(screen.get());
            PegThing::SetMessageQueuePtr(queue.get());
            PegThing::SetPresentationManagerPtr(presentation.get());
            presentation->SetColor(PegRGB(255, 255, 255));
            pictures = std::make_unique<TestPictures>();
            UIF::IUIFBitmapStreamFactory::setInstance(pictures.get());
        });
    }
    void TearDown() override
    {
        ui.run([&] {
            for (PegThing* widget : widgets) delete widget;
            widgets.clear();
            patterns.clear();
            presentation->Execute();
            UICSew::CUICSewStitchView::resetViews();
            CUICSewStitchSnapshot::patternTypeIcons().clear();
            UIF::CUIFLoadableBitmapProvider::freeAll();
            PegThing::SetPresentationManagerPtr(nullptr);
            PegThing::SetMessageQueuePtr(nullptr);
            PegThing::SetScreenPtr(nullptr);
            presentation.reset();
            queue.reset();
            screen.reset();
            PegThing::DeleteDestroyed();
            UIF::CUIFPendingArea::flushInvalidArea();
            UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
            pictures.reset();
        });
        CUICSewStitchSnapshot::resetColors();
        UICSew::CUICSewControl::resetLayout();
        UIFrameTest::TearDown();
    }
    // A pattern snapshot of the combination, kept for the test (made on the UI worker).
    CUICSewStitchSnapshotPattern* load(const MMU::CRcPtrConst<CSewPatternStitches>& stitches)
    {
        CUICSewStitchSnapshotPattern* made = nullptr;
        ui.run([&] {
            made = new CUICSewStitchSnapshotPattern(&combination, stitches);
            patterns.emplace_back(made);
        });
        return made;
    }
    // A panel on the model with the style bits and a fill (light grey unless given), shown.
    UIF::CUIFPanel* show(UIF::CUIFPresentationModel* model, PegRect rect, std::uint16_t style, COLORVAL fill = PegRGB(230, 230, 230),
                         const char* styleName = nullptr)
    {
        UIF::CUIFPanel* panel = nullptr;
        ui.run([&] {
            panel = new UIF::CUIFPanel(rect.wLeft, rect.wTop, rect.Width(), rect.Height(), model, 0, style);
            auto* aspect = new UIF::CUIFVisualAspect(0);
            aspect->fillColor().setRGBValue(fill);
            aspect->frameStyle() = 1;
            panel->setAspect(aspect);
            if (styleName) panel->setStyleName(styleName);
            presentation->Add(panel, false);
            widgets.push_back(panel);
        });
        return panel;
    }
    // Everything drawn again.
    void redraw()
    {
        ui.run([&] {
            presentation->Redraw(presentation->mReal);
            UIF::CUIFPendingArea::flushInvalidArea();
        });
    }
    // One kit tick and what it makes drawn.
    void tick()
    {
        ui.run([&] {
            queue->TimerTick();
            presentation->Execute();
            UIF::CUIFPendingArea::flushInvalidArea();
        });
    }
    COLORVAL pixel(int x, int y)
    {
        COLORVAL value = 0;
        ui.run([&] { value = screen->GetDrawingRow(y)[x] & PegRGBMask; });
        return value;
    }
    ::testing::AssertionResult matchesGolden(const std::string& name, const PegRect& area)
    {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        ui.run([&] {
            result = testing_support::matchesGolden(screen->GetDrawingRow(area.wTop) + area.wLeft, area.Width(), area.Height(), 480,
                                                    testing_support::goldenFile("ui/UICSew", name));
        });
        return result;
    }
    // A real-valued list parameter.
    void announceReals(std::int32_t id, std::vector<double> values) { announce(id, new PARI::CVariant(std::move(values))); }

    std::unique_ptr<L32Screen> screen;
    std::unique_ptr<PegMessageQueue> queue;
    std::unique_ptr<PegPresentationManager> presentation;
    std::unique_ptr<TestPictures> pictures;
    std::vector<PegThing*> widgets;
    std::vector<MMU::CRcPtr<CUICSewStitchSnapshotPattern>> patterns;
    UICSew::CSewPositionRecord combination;
};

}  // namespace sew_testing
