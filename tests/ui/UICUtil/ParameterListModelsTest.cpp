// The parameter list models: the browser over the 706 parameters with its labels, values,
// greys and edit box, the vector lists from fixed texts and list parameters with their filters,
// selection and pictures, and the value model thing.
#include "ParameterUITesting.h"

#include "parameters/PARI/CParamInfo.h"
#include "platform/peg/L32Screen.h"
#include "ui/UICUtil/CUIModelParams.h"
#include "ui/UICUtil/CUIModelValue.h"
#include "ui/UICUtil/CUIModelVectorParam.h"
#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

using namespace param_ui_testing;
using namespace UICUtil;
using Item = CUIModelParams::CParamItemModel;

namespace {

constexpr std::int32_t kNeedleTypes = 212;     // QEL_NEEDLE_TYPES
constexpr std::int32_t kNeedleType = 378;      // QEL_NEEDLE_TYPE_CURRENT
constexpr std::int32_t kNeedleSizes = 379;     // QEL_NEEDLE_TYPE_SIZES
constexpr std::int32_t kNeedleSize = 380;      // QEL_NEEDLE_TYPE_SIZE_CURRENT

class ParameterListModelsTest : public ParamUITest {
protected:
    // The entries' texts.
    static std::vector<std::string> entries(CUIModelVectorParam* model)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < model->getItemCount(); ++i) texts.push_back(model->getItem(i)->getEntryText());
        return texts;
    }
    // The label colour a widget gets from the entry.
    static std::uint32_t labelColour(Item* item)
    {
        // The button is a throwaway widget: the entry customizes it and the colour is read back
        // from its label.
        UIF::CUIFActionButton button(0, 0, 100, 20, 1, 0);
        button.getAspect(0);
        item->customizeWidget(&button);
        // The mask keeps the low 24 bits, so the top byte of the colour value does not affect the
        // comparison.
        return button.getCurrentAspect()->getLabelText()->textColor().getValue() & 0xFFFFFF;
    }
};

}  // namespace

TEST_F(ParameterListModelsTest, TheBrowserHas706EntriesInNameOrderAndNoneSelected)
{
    MMU::CRcPtr<CUIModelParams> browser(new CUIModelParams);
    // The 706 entries are numbered 0 to 705, and a value of -1 means that none is selected.
    EXPECT_EQ(browser->getMin(), 0.0f);
    EXPECT_EQ(browser->getMax(), 705.0f);
    EXPECT_EQ(browser->getValue(), -1.0f);
    ui.run([&] {
        // -0.5 must be rejected before it is truncated, since cutting it first would give 0 and
        // return the first entry. 706 is one past the last.
        for (float outside : {-1.0f, -0.5f, 706.0f}) EXPECT_EQ(browser->getItemModel(outside), nullptr) << outside;
        // A position between two entries is truncated, so 351.7 gives entry 351.
        for (float at : {0.0f, 351.7f, 705.0f}) {
            MMU::CRcPtr<UIF::CUIFPresentationModel> entry(browser->getItemModel(at));
            ASSERT_NE(entry.get(), nullptr) << at;
            EXPECT_EQ(static_cast<Item*>(entry.get())->getId(),
                      PARI::CParamInfo::getId(PARI::CParamInfo::getNameByPosition(std::int32_t(at))));
        }
    });
}

TEST_F(ParameterListModelsTest, AnEntryShowsItsValueCutTo30AndItsStateInBlackOrGrey)
{
    struct Case {
        // The variants are plain pointers, and each is handed over once in the call to announce.
        std::int32_t id;
        CVariant* value;
        std::string text;
    };
    // Covers how each type is written: text is cut after 30 characters, a float has two decimals,
    // and the strings of a list are quoted with nothing between them.
    const Case cases[] = {
        {234, new CVariant("a text of more than thirty characters"), "a text of more than thirty cha"},
        {39, new CVariant(true), "true"},
        {307, new CVariant(-850), "-850"},
        {214, new CVariant(2.5f), "2.50"},
        {212, new CVariant(std::vector<std::string>{"70", "80"}), "\"70\"\"80\""},
    };
    for (const Case& c : cases) {
        announce(c.id, c.value);
        ui.run([&] {
            MMU::CRcPtr<Item> item(new Item(c.id));
            EXPECT_STREQ(item->getValueTextProvider()->getText(), c.text.c_str()) << c.id;
            EXPECT_EQ(labelColour(item.get()), 0u) << "black while it has a value";
        });
    }
    // A parameter never announced: empty, dark grey while objects of it live, light grey without.
    const std::int32_t quiet = 42;
    ui.run([&] {
        MMU::CRcPtr<Item> item(new Item(quiet));
        EXPECT_STREQ(item->getValueTextProvider()->getText(), "");
        EXPECT_FALSE(item->isEnabled());
        // The grey depends on live parameter objects, not on a value. Creating one CParameter with
        // this id turns the light grey into the dark one, though the entry's text is still empty.
        // The colour is worked out anew whenever a widget is customized.
        EXPECT_EQ(labelColour(item.get()), 0xB4B4B4u);
        MMU::CRcPtr<CParameter> alive(new CParameter(quiet));
        EXPECT_EQ(labelColour(item.get()), 0x464646u);
    });
    // A new announcement refreshes the text and tells the observers.
    Item* item = nullptr;
    const char* text = nullptr;
    Observer observer;
    ui.run([&] {
        item = new Item(307);
        // The item is kept through a plain pointer across several jobs, so the test takes a
        // reference by hand and releases it at the end on the same thread.
        item->addRef();
        text = item->getValueTextProvider()->getText();
        item->attach(&observer);
    });
    announce(307, new CVariant(1000));
    EXPECT_EQ(observer.count, 1);
    // The pointer was fetched before the announcement and not asked for again, so the provider has
    // to refresh its text in place.
    EXPECT_STREQ(text, "1000");
    ui.run([&] {
        // The observer is a local of the test and must be detached before the item is released.
        item->detach(&observer);
        item->release();
    });
}

TEST_F(ParameterListModelsTest, TheLabelCountsLiveObjectsAndShowsTheHighestOnceAbove100)
{
    const std::int32_t id = 28;  // SEW_PERMANENT_REVERSE_Y_NOT_ALLOWED
    ui.run([&] {
        MMU::CRcPtr<Item> item(new Item(id));
        // The label does not follow the count by itself; buildLabel has to be called after each
        // change.
        item->buildLabel();
        EXPECT_STREQ(item->getLabel(), "SEW_PERMANENT_REVERSE_Y_NOT_ALLOWED(0)");
        {
            std::vector<MMU::CRcPtr<CParameter>> many;
            // 101 is the smallest count above 100, so the highest count appears for the first
            // time, as live/highest.
            for (int i = 0; i < 101; ++i) many.emplace_back(new CParameter(id));
            item->buildLabel();
            EXPECT_STREQ(item->getLabel(), "SEW_PERMANENT_REVERSE_Y_NOT_ALLOWED(101/101)");
        }
        // The vector has gone out of scope, so the live count is back to 0, but the highest count
        // stays at 101.
        item->buildLabel();
        EXPECT_STREQ(item->getLabel(), "SEW_PERMANENT_REVERSE_Y_NOT_ALLOWED(0/101)") << "from then on";
    });
}

TEST_F(ParameterListModelsTest, ChoosingAnEntryEditsItAndAConfirmedEntryIsChangedAndSaved)
{
    // Looks up the position of parameter 307 in name order, because the browser is addressed by
    // position and not by id. The loop relies on 307 being in the catalogue.
    std::int32_t at = 0;
    while (PARI::CParamInfo::getId(PARI::CParamInfo::getNameByPosition(at)) != 307) ++at;
    requests({307});
    AnsweringBoxes* box = boxes();
    announce(307, new CVariant(800));
    MMU::CRcPtr<CUIModelParams> browser(new CUIModelParams);
    // Setting the browser's value chooses the entry and opens its edit box. The box declines here,
    // so nothing is sent.
    ui.run([&] { browser->setValue(float(at)); });
    EXPECT_TRUE(taken().empty()) << "declined: neither a change nor a save";
    box->confirm = true;
    box->entry = [] { return new CVariant(650); };
    ui.run([&] {
        browser->setValue(float(at));
        // 706 is past the last entry and opens no box, so the list of kinds below holds two and
        // not three.
        browser->setValue(706.0f);
    });
    // A confirmed entry from the browser is followed by a save, in that order, whereas the edit
    // action alone sends just the change.
    EXPECT_EQ(taken(), (std::vector<std::string>{"change 307=650 ", "save"}));
    EXPECT_EQ(box->kinds, (std::vector<std::int32_t>{5, 5}));
}

TEST_F(ParameterListModelsTest, FixedListsAreTrimmedAndFilteredAndListParametersByTheirType)
{
    struct Fixed {
        const char* text;
        const char* filter;
        std::vector<std::string> entries;
    };
    // Blanks around an entry are removed and a comma at the end adds no entry, but an empty one in
    // the middle stays. An entry is looked up in the filter with a comma on both sides: in "a,b,c"
    // only ",b," is found. An empty filter acts like none.
    const Fixed fixed[] = {
        {" a , b ,c,", nullptr, {"a", "b", "c"}},
        {"a,b,c", ",a,c,", {"a", "c"}},
        {"a,b,c", "a,b,c", {"b"}},  // without its outer commas the filter misses the ends
        {"a,,b", "", {"a", "", "b"}},
        {"single", nullptr, {"single"}},
        {"", nullptr, {}},
    };
    for (const Fixed& f : fixed) {
        ui.run([&] {
            MMU::CRcPtr<CUIModelVectorParam> model(new CUIModelVectorParam(f.text, kNeedleType, nullptr, f.filter, nullptr));
            EXPECT_EQ(entries(model.get()), f.entries) << f.text << " / " << (f.filter ? f.filter : "none");
            // An empty list has a maximum of -1, so no position lies in its range.
            EXPECT_EQ(model->getMax(), float(f.entries.size()) - 1.0f);
        });
    }
    struct Listed {
        CVariant* list;
        const char* filter;
        std::vector<std::string> entries;
    };
    // Announced lists differ by type. A text list is trimmed and loses its empty entries, unlike a
    // fixed text. Strings of a vector keep their blanks, so the filter has to name "x " with its
    // blank. Longs ignore the filter, and a bool gives no entries.
    const Listed listed[] = {
        {new CVariant("a,,b , c"), nullptr, {"a", "b", "c"}},
        {new CVariant("a,b,c"), ",b,", {"b"}},
        {new CVariant(std::vector<std::string>{"x ", " y"}), ",x ,", {"x "}},
        {new CVariant(std::vector<std::int32_t>{70, 80}), ",90,", {"70", "80"}},
        {new CVariant(true), nullptr, {}},
    };
    for (const Listed& l : listed) {
        announce(kNeedleTypes, l.list);
        ui.run([&] {
            MMU::CRcPtr<CUIModelVectorParam> model(new CUIModelVectorParam(kNeedleTypes, kNeedleType, nullptr, l.filter, nullptr));
            EXPECT_EQ(entries(model.get()), l.entries);
            // The size is the first position past the end and yields null. For the empty list that
            // is position 0.
            EXPECT_EQ(model->getItemModel(float(l.entries.size())), nullptr);
        });
    }
}

TEST_F(ParameterListModelsTest, TheSelectionFollowsTheSelectionParameterAndTheEntriesTheListParameter)
{
    requests({kNeedleType, kNeedleSize});
    announce(kNeedleTypes, new CVariant(std::vector<std::string>{"80", "90", "100"}));
    MMU::CRcPtr<CUIModelVectorParam> model;
    Observer observer;
    ui.run([&] {
        model = new CUIModelVectorParam(kNeedleTypes, kNeedleType, nullptr, nullptr, nullptr);
        model->attach(&observer);
    });
    // The list is announced but the selection parameter is not, so the value is -1 and not the
    // first entry.
    EXPECT_EQ(model->getValue(), -1.0f) << "no selection announced";
    announce(kNeedleType, new CVariant("90"));
    EXPECT_EQ(model->getValue(), 1.0f);
    // 75 is a valid announcement but not in the list, so the selection drops from 1 back to -1.
    announce(kNeedleType, new CVariant("75"));
    EXPECT_EQ(model->getValue(), -1.0f) << "no entry of that value";
    ui.run([&] {
        // 2.6 is truncated to 2 and sends the third entry, "100". 3.0 is past the end and sends
        // nothing.
        model->setValue(2.6f);
        model->setValue(3.0f);
    });
    EXPECT_EQ(taken(), std::vector<std::string>{"change 378=\"100\""});
    EXPECT_EQ(model->getValue(), -1.0f) << "the selection follows the announcement only";
    // The last announced selection, "75", is looked up again in the new list and is now found at
    // position 0.
    announce(kNeedleTypes, new CVariant(std::vector<std::string>{"75", "90"}));
    EXPECT_EQ(entries(model.get()), (std::vector<std::string>{"75", "90"}));
    EXPECT_EQ(model->getValue(), 0.0f);
    // The choice at 3.0 is one of the five: it notifies the observers although it sends no change.
    EXPECT_EQ(observer.count, 5) << "two selections, two choices, one new list";
    ui.run([&] {
        // The observer is detached before the last reference to the model is dropped, both on the
        // thread the model was made on.
        model->detach(&observer);
        model = nullptr;
    });
    // Long entries compare as longs.
    announce(kNeedleSizes, new CVariant(std::vector<std::int32_t>{70, 80}));
    announce(kNeedleSize, new CVariant(80));
    ui.run([&] {
        MMU::CRcPtr<CUIModelVectorParam> sizes(new CUIModelVectorParam(kNeedleSizes, kNeedleSize, nullptr, nullptr, nullptr));
        EXPECT_EQ(sizes->getValue(), 1.0f);
        // The choice goes out in the type of the entry, so 70 is sent without quotes, unlike the
        // string "100" above.
        sizes->setValue(0.0f);
    });
    EXPECT_EQ(taken(), std::vector<std::string>{"change 380=70 "});
}

TEST_F(ParameterListModelsTest, AnEntryWithAPictureShowsThePictureInsteadOfItsText)
{
    L32Screen screen(PegRect(0, 0, 479, 271));
    PegThing::SetScreenPtr(&screen);
    uif_testing::FakeFactory factory;
    // A picture is looked up by prefix and entry together. Only "needle_type_a" exists here, so
    // entry a gets a picture and entry b falls back to its text.
    factory.pictures["needle_type_a"] = {"png", uif_testing::plainPng(8, 8, PegRGB(0, 0, 255))};
    UIF::IUIFBitmapStreamFactory::setInstance(&factory);
    ui.run([&] {
        MMU::CRcPtr<CUIModelVectorParam> model(new CUIModelVectorParam("a, b", kNeedleType, "needle_type_", nullptr, "help_"));
        CUIModelVectorParam::CVectorItemModel* pictured = model->getItem(0);
        ASSERT_NE(pictured->getBitmapProvider(), nullptr);
        // The provider is the shared one registered under the picture's name, so both calls have
        // to return the same object.
        EXPECT_EQ(pictured->getBitmapProvider(), UIF::CUIFLoadableBitmapProvider::getOrCreate("needle_type_a"));
        EXPECT_EQ(pictured->getValueTextProvider(), nullptr);
        EXPECT_STREQ(pictured->getHelpTopic(), "help_a");
        CUIModelVectorParam::CVectorItemModel* plain = model->getItem(1);
        EXPECT_EQ(plain->getBitmapProvider(), nullptr);
        ASSERT_NE(plain->getValueTextProvider(), nullptr);
        EXPECT_STREQ(plain->getValueTextProvider()->getText(), "b");
        // Without a text prefix the help topic takes the picture prefix.
        MMU::CRcPtr<CUIModelVectorParam> bare(new CUIModelVectorParam("b", kNeedleType, "needle_type_", nullptr, nullptr));
        EXPECT_STREQ(bare->getItem(0)->getHelpTopic(), "needle_type_b");
        // The cached pictures are freed while the test's stream factory is still installed and on
        // the thread that loaded them.
        UIF::CUIFLoadableBitmapProvider::freeAll();
    });
    // The factory and the screen are locals of this test, so the static pointers to them are
    // cleared before they are destroyed.
    UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
    PegThing::SetScreenPtr(nullptr);
}

// Uses no fixture: the model is driven directly, without a window thread or announcements.
TEST(ParameterValueModelTest, AValueModelThingHoldsItselfFromCreateToTerminate)
{
    MMU::CRcPtr<CUIModelValue> value(new CUIModelValue(0.5f));
    EXPECT_TRUE(value->create());
    // The second reference is the one the model holds on itself from create on. Terminate gives it
    // back, leaving the smart pointer's.
    EXPECT_EQ(value->getRefCount(), 2);
    // Only the value is passed to the constructor, so the maximum of 1 is the default.
    EXPECT_EQ(value->getMax(), 1.0f);
    EXPECT_EQ(value->getValue(), 0.5f);
    value->terminate();
    EXPECT_EQ(value->getRefCount(), 1);
}
