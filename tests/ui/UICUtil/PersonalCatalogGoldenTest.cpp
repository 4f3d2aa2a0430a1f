// The catalogue over the real "Personal" device holding 100 stored programs, half of them
// with a thumbnail: a list page of eight entries with its page text, the device button, the
// free-space bar and the selected entry, drawn headless and compared with a golden dump.
#include <gtest/gtest.h>

#include "persistence/PLA/CPersistenceDevice.h"
#include "ui/UICUtil/CatalogTesting.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFBarGraph.h"
#include "ui/UIF/CUIFList.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace catalog_testing;
using namespace UIF;
using widget_testing::aspect;

namespace {

constexpr const char* kPersonal = "Personal";
constexpr int kWidth = 480;
constexpr int kHeight = 272;

// Puts a stored device, the catalogue and a screen in memory together, so that the page is drawn
// from real entries.
class PersonalCatalogGoldenTest : public CatalogTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the manager and the root folder used next belong to it. The
        // programs are stored before a catalogue is started, so it finds all of them when it opens
        // the device.
        CatalogTest::SetUp();
        PLA::CPersistenceDevice::createDevices(*manager, root);
        store(100);
        screen = std::make_unique<widget_testing::CountingScreen>(PegRect(0, 0, kWidth - 1, kHeight - 1));
        queue = std::make_unique<PegMessageQueue>();
        presentation = std::make_unique<PegPresentationManager>(PegRect(0, 0, kWidth - 1, kHeight - 1));
        // The widgets reach the screen, queue and presentation manager through these static
        // pointers, so they must be set before a page is built.
        PegThing::SetScreenPtr(screen.get());
        PegThing::SetMessageQueuePtr(queue.get());
        PegThing::SetPresentationManagerPtr(presentation.get());
        presentation->SetColor(PegRGB(255, 255, 255));
    }
    void TearDown() override
    {
        // The page goes first and on the UI worker, while the catalogue models it shows and the
        // static pointers still exist. If no page was built, the pointer is null and the delete
        // does nothing.
        onUi([&] {
            delete page;
            PegThing::DeleteDestroyed();
            CUIFPendingArea::flushInvalidArea();
        });
        if (catalog != nullptr) endCatalog();
        // Each static pointer is cleared before its object is destroyed, so none is left dangling
        // for the next test.
        PegThing::SetPresentationManagerPtr(nullptr);
        presentation.reset();
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
        queue.reset();
        screen.reset();
        PLA::CPersistenceDevice::destroyDevices();
        CatalogTest::TearDown();
    }

    // Stores the programs through the device, each answered before the next.
    void store(int count)
    {
        SDDI::CSynchronousStorageDeviceCatalog personal(kPersonal);
        ASSERT_NE(personal.getDevice(), nullptr);
        for (int i = 1; i <= count; ++i) {
            Catalog::CPropertiesPtr properties(new SDDI::CEntryProperties);
            // Odd numbers get a picture, which makes 50 of the 100. The products wrap at 256, so
            // program 5 gets 9, 229 and 243. As the factors are odd, no two programs share a
            // value, and the golden picture shows an entry with the wrong thumbnail.
            if (i % 2 == 1) {
                properties->add(thumbnail(40, 30, std::uint8_t(i * 53), std::uint8_t(i * 97), std::uint8_t(i * 151)));
            }
            auto* answer = new SDDI::CDeviceAnswer;
            personal.getDevice()->createCatalogEntry("Program " + std::to_string(i) + ".seq", properties,
                                                     personal.openCatalog().get(), answer);
            // One request at a time is under way, so the entries are created in the order 1 to
            // 100. The kind is read before done(), after which the answer is no longer used here.
            ASSERT_TRUE(answer->await(std::chrono::seconds(10)));
            ASSERT_EQ(answer->getKind(), SDDI::CDeviceAnswer::EKind::Entry);
            answer->done();
        }
    }
    // The list page: eight entries of a picture over a name, scroll buttons and the page text.
    void buildPage()
    {
        page = new CUIFPanel(0, 0, kWidth, kHeight, 0, 0);
        page->setAspect(aspect(0, 0xE8ECF0));
        auto* device = new CUIFActionButton(4, 4, 120, 28, catalog->getDeviceStateModel(kPersonal), 0, 0);
        // Each button needs a look for both states it can show, 0 and 2. They differ clearly in
        // colour, so a wrong state changes the golden picture.
        for (int state : {0, 2}) {
            CUIFVisualAspect* look = aspect(state, state == 2 ? 0x3070C0 : 0xD8D8D8, 0x000000, 2);
            look->valueText()->textColor().setRGBValue(state == 2 ? 0xFFFFFF : 0x000000);
            look->valueText()->font() = &PegFont16;
            device->setAspect(look);
        }
        page->Add(device, false);
        auto* space = new CUIFBarGraph(132, 10, 200, 16, catalog->getFreeSpaceModel(), 0, 0);
        space->setAspect(aspect(0, 0xFFFFFF, 0x000000, 2));
        space->setAspect(aspect(2, 0x40A040, 0x000000, 2));
        page->Add(space, false);
        auto* chosen = new CUIFPanel(340, 2, 136, 34, catalog->getSelectedNodeModel(), 0, 0);
        CUIFVisualAspect* chosenLook = aspect(0, 0xFFF8E0, 0xC0A060, 2);
        chosenLook->contentBitmap()->getAlignment().set(0, 2, 1, 0, true);
        chosenLook->valueText()->textColor().setRGBValue(0x000000);
        chosenLook->valueText()->font() = &PegFont13;
        chosen->setAspect(chosenLook);
        page->Add(chosen, false);

        auto* list = new CUIFList(4, 40, 420, 228, catalog, 0, 0);
        list->setColumns(4);
        for (int i = 0; i < 8; ++i) {
            // Four columns 104 apart and two rows 114 apart: entry 5 lands at x = 104, y = 114.
            // The last column ends at 412 and the last row at 224, inside the list's 420 by 228.
            auto* entry = new CUIFActionButton(104 * (i % 4), 114 * (i / 4), 100, 110, 0, 0);
            for (int state : {0, 2}) {
                CUIFVisualAspect* look = aspect(state, state == 2 ? 0xF0C040 : 0xF4F4F4, 0x808080, 2);
                look->contentBitmap()->getAlignment().set(1, 0, 0, 14, true);
                look->valueText()->textColor().setRGBValue(0x000000);
                look->valueText()->font() = &PegFont13;
                look->valueText()->getAlignment().set(1, 0, 2, 10, true);
                entry->setAspect(look);
            }
            list->addItem(entry);
        }
        auto* down = new CUIFActionButton(430, 40, 46, 60, 0, 0);
        down->setAspect(aspect(0, 0xD8D8D8, 0x000000, 4));
        auto* up = new CUIFActionButton(430, 108, 46, 60, 0, 0);
        up->setAspect(aspect(0, 0xD8D8D8, 0x000000, 4));
        page->Add(down, false);
        page->Add(up, false);
        // The scroll buttons are children of the page and are only made known to the list, so they
        // stand beside it and do not count among its eight entries.
        list->setScrollDownButton(down);
        list->setScrollUpButton(up);
        // The text model comes from the list itself, so the list has to exist before this panel.
        auto* pageText = new CUIFPanel(430, 176, 46, 40, list->getPageTextModel(), 0, 0);
        CUIFVisualAspect* pageLook = aspect(0, 0xE0E0E0, 0x000000, 7);
        pageLook->valueText()->textColor().setRGBValue(0x000000);
        pageLook->valueText()->font() = &PegFont13;
        pageText->setAspect(pageLook);
        page->Add(pageText, false);
        page->Add(list, false);
        presentation->Add(page, false);
    }
    // Lets the presentation manager work first and then flushes the invalid areas, so that what
    // its work has invalidated is drawn too.
    void settle()
    {
        presentation->Execute();
        CUIFPendingArea::flushInvalidArea();
    }

    std::unique_ptr<widget_testing::CountingScreen> screen;
    std::unique_ptr<PegMessageQueue> queue;
    std::unique_ptr<PegPresentationManager> presentation;
    CUIFPanel* page = nullptr;
};

}  // namespace

TEST_F(PersonalCatalogGoldenTest, AHundredStoredProgramsListWithTheirThumbnails)
{
    startCatalog(&recorder);
    onUi([&] {
        // Set before the device is acquired, so that it already holds when the entries come in.
        catalog->setNameWithoutThumbnail(true);
        catalog->acquireDevice(kPersonal, property(PCC::kNodeIndex, 11), false);
    });
    // Loading runs on after the call returns, so the test waits for the last index, 99 for 100
    // programs. A page built earlier could show a half-filled list.
    ASSERT_TRUE(eventually([&] { return onUiValue([&] { return catalog->getMax() == 99; }); }));
    // The index asked for counts from 1 and the model's value from 0, so 11 becomes 10.
    EXPECT_EQ(onUiValue([&] { return catalog->getValue(); }), 10);
    EXPECT_EQ(listed().front(), "Program 1.seq");
    onUi([&] {
        buildPage();
        settle();
        // A full redraw after the first settling makes the dump show the finished page and not a
        // sum of partial updates. The second settling draws what the redraw left pending.
        presentation->Redraw(presentation->mReal);
        settle();
        // Compared inside the same run on the UI worker, so nothing can draw between the last
        // flush and the reading of the pixels.
        EXPECT_TRUE(testing_support::matchesGolden(screen->GetDrawingRow(0), kWidth, kHeight, kWidth,
                                                   testing_support::goldenFile("ui/UICUtil", "personal-catalog")));
    });
}
