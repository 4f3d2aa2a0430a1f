// Helpers of the embroidery view's tests: a 480 x 272 screen, a drawer on the display thread
// with the combination and a hoop model (shipped hoop data) attached, widgets with style bits
// and steps, and designs with a known stitch layout from the in-memory engine.
#pragma once

#include "SnapshotTesting.h"

#include <initializer_list>
#include <utility>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegThing.h"
#include "support/GoldenImage.h"
#include "ui/UICEby/CUICEbyDrawer.h"
#include "ui/UICEby/CUICEbyDrawerModels.h"
#include "ui/UICEby/CUICEbyViewMapping.h"
#include "ui/UIF/CUIFPanel.h"

namespace drawer_testing {

using UICEby::CUICEbyDrawer;
using UICEby::CUICEbyViewMapping;

// The background that paint lays down and untouched looks for. Drawing in exactly this colour
// would go unnoticed, so test designs need another thread colour.
constexpr COLORVAL kGrey = PegRGB(230, 230, 230);

class DrawerTest : public combined_testing::CombinedDesignFilesTest {
protected:
    // The base fixture comes first because it makes the combination, and attachHoop must run
    // before the drawer is given the hoop pointer.
    void SetUp() override
    {
        CombinedDesignFilesTest::SetUp();
        PegThing::SetScreenPtr(&screen);
        attachHoop(13);
        on([&] {
            drawer = new CUICEbyDrawer;
            drawer->create();
            drawer->setDesign(combined);
            drawer->setHoop(hoop);
        });
    }
    // Takes things down in reverse: the panels are bound to the drawer's model and go before it,
    // and the drawer goes before the base fixture ends the combination and releases the hoop. The
    // screen pointer is cleared because the screen is a member that dies with the fixture.
    void TearDown() override
    {
        on([&] {
            for (UIF::CUIFPanel* panel : panels) delete panel;
            drawer->terminate();
            delete drawer;
        });
        panels.clear();
        PegThing::SetScreenPtr(nullptr);
        CombinedDesignFilesTest::TearDown();
    }
    // A widget bound to the drawer's model at (x, y).
    UIF::CUIFPanel* widget(std::uint16_t style, float step = 0, int width = 240, int height = 136, int x = 0, int y = 0)
    {
        UIF::CUIFPanel* made = nullptr;
        on([&] {
            made = new UIF::CUIFPanel(x, y, width, height, drawer->getPresentationModel(), 0, style);
            made->setStep(step);
        });
        // The fixture owns the panel from here and deletes it in TearDown, so a test must not
        // delete it.
        panels.push_back(made);
        return made;
    }
    // The design's one stop layer through the points, in stitching order.
    testing_support::MemoryDesign& design(std::initializer_list<std::pair<float, float>> points, std::uint8_t red = 20,
                                          std::uint8_t green = 60, std::uint8_t blue = 140)
    {
        testing_support::MemoryDesign* made = nullptr;
        on([&] {
            made = &engine->designs.add();
            testing_support::MemoryStopLayer& layer = made->addLayer();
            layer.thread.red = red;
            layer.thread.green = green;
            layer.thread.blue = blue;
            for (const auto& [x, y] : points) layer.add(x, y);
        });
        return *made;
    }
    // A zigzag filling the rectangle.
    testing_support::MemoryDesign& zigzag(float left, float low, float right, float high)
    {
        // Five points need four equal rises: from 0 to 100 the step is 25 and the points lie at 0,
        // 25, 50, 75 and 100, ending on the left at the top.
        const float step = (high - low) / 4;
        return design({{left, low}, {right, low + step}, {left, low + 2 * step}, {right, low + 3 * step}, {left, high}});
    }
    void paint(UIF::CUIFPanel* panel)
    {
        on([&] {
            screen.BeginDraw(panel);
            // The panel's area is filled first, so earlier paintings leave no trace and each pixel
            // that differs from the grey afterwards was drawn by the drawer.
            panel->Rectangle(panel->mReal, PegColor(kGrey, kGrey, CF_FILL), 1);
            drawer->draw(panel);
            screen.EndDraw();
        });
    }
    CUICEbyViewMapping mappingOf(UIF::CUIFPanel* panel, bool* valid = nullptr)
    {
        CUICEbyViewMapping mapping;
        bool ok = false;
        // The drawer may refuse to compute a mapping. A test that expects this passes valid and
        // checks it, since the mapping is returned either way.
        on([&] { ok = drawer->computeMapping(panel, mapping); });
        if (valid != nullptr) *valid = ok;
        return mapping;
    }
    std::vector<COLORVAL> pixelsOf(UIF::CUIFPanel* panel) const
    {
        std::vector<COLORVAL> all;
        const PegRect& r = panel->mReal;
        // The rectangle's right and bottom edges are included, and pixels are collected row by
        // row: 0..239 by 0..135 gives 240 * 136 = 32640 values. The mask leaves just the colour
        // bits to compare.
        for (int y = r.wTop; y <= r.wBottom; ++y)
            for (int x = r.wLeft; x <= r.wRight; ++x) all.push_back(screen.GetDrawingRow(y)[x] & PegRGBMask);
        return all;
    }
    bool untouched(UIF::CUIFPanel* panel) const
    {
        for (COLORVAL c : pixelsOf(panel))
            if (c != kGrey) return false;
        return true;
    }
    ::testing::AssertionResult matches(UIF::CUIFPanel* panel, const std::string& name) const
    {
        const PegRect& r = panel->mReal;
        // The image starts at the panel's top left pixel, and the screen's width is passed as the
        // distance between rows. A panel at (100, 20) starts at pixel 100 of row 20, and its next
        // row lies 480 pixels further on.
        return testing_support::matchesGolden(screen.GetDrawingRow(r.wTop) + r.wLeft, r.Width(), r.Height(), screen.GetXRes(),
                                              testing_support::goldenFile("ui/UICEby", name));
    }
    // The selected hoop's size from the shipped hoop data.
    std::pair<std::int32_t, std::int32_t> hoopSize()
    {
        std::int32_t w = 0, h = 0;
        on([&] { hoop->getSelectedHoopSize(w, h); });
        return {w, h};
    }
    void extentOf(std::int32_t& left, std::int32_t& low)
    {
        on([&] {
            const UICEby::CUICEbyExtent e = combined->getDesignExtent(nullptr);
            // Gives the corner with the smallest coordinates; low is the smallest y, which a view
            // shows at the bottom.
            left = e.left;
            low = e.minY;
        });
    }

    // Members of the base fixture are built first, so this follows its noData, and it is in place
    // before SetUp attaches the hoop.
    testing_support::ShippedHoopData hoopData{true};
    // The edges are included, which makes the screen 480 x 272.
    L32Screen screen{PegRect(0, 0, 479, 271)};
    CUICEbyDrawer* drawer = nullptr;
    std::vector<UIF::CUIFPanel*> panels;
};

}  // namespace drawer_testing
