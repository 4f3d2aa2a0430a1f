// Models and their observers, presentation-model defaults, simple text providers and the font
// table.
#include <gtest/gtest.h>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFModel.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/IUIFFontProvider.h"
#include "ui/UIF/UIFTesting.h"

using uif_testing::Observer;

// Checks how models notify their observers and what the default presentation model, the text
// providers and the font lookup return. Observers write their names to a shared log or count their
// calls, so a test can check the order and number of notifications, also when an observer changes
// the list or drops the model in the middle of one. The font tests rely on a provider that
// registers itself for as long as it lives.
TEST(CUIFModelTest, ObserversAreCalledOnceEachInTheOrderOfTheirFirstAttachment)
{
    std::vector<std::string> log;
    Observer a(&log, "a");
    Observer b(&log, "b");
    Observer c(&log, "c");
    UIF::CUIFModel model;
    model.attach(&b);
    model.attach(&a);
    model.attach(&b);
    model.attach(&c);
    model.detach(&c);
    Observer stranger;
    // Detaching an observer that was never attached has no effect on the others.
    model.detach(&stranger);
    model.attach(&c);
    model.notifyAll();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

TEST(CUIFModelTest, ObserversMayDetachOrAttachOthersWhileTheModelNotifies)
{
    std::vector<std::string> log;
    UIF::CUIFModel model;
    Observer first(&log, "first");
    Observer second(&log, "second");
    Observer late(&log, "late");
    // The callback changes the list that notifyAll() is walking: it removes the running observer
    // and the next one, and adds a new one.
    first.onChange = [&] {
        model.detach(&first);
        model.detach(&second);
        model.attach(&late);
    };
    model.attach(&first);
    model.attach(&second);
    model.notifyAll();
    // The second observer was detached before its turn and is skipped; the late one has to wait
    // for the next notification.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    model.notifyAll();
    // The log is not cleared in between, so "first" is still the entry from the first round and
    // only "late" is new.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST(CUIFModelTest, AnObserverMayLetTheLastHoldOfTheModelGoWhileItNotifies)
{
    auto* model = new UIF::CUIFModel;
    MMU::CRcPtr<UIF::CUIFModel> held(model);
    Observer dropper;
    Observer after;
    // held is the only counted hold, so clearing it destroys the model while its notifyAll() is
    // still running. That method must not touch the model after such a callback, and the raw
    // pointer is dead from then on.
    dropper.onChange = [&] { held = nullptr; };
    model->attach(&dropper);
    model->attach(&after);
    model->notifyAll();
    EXPECT_EQ(dropper.calls, 1);
    EXPECT_EQ(after.calls, 0) << "the notification ends with the model";
}

TEST(CUIFModelTest, APresentationModelAnswersTheDefaultsAndIgnoresItsSetters)
{
    UIF::CUIFPresentationModel model;
    Observer observer;
    model.attach(&observer);
    // The values are chosen against the defaults checked below, so a setter that did store its
    // argument would show up.
    model.setActive(true);
    model.setEnabled(false);
    model.setSelected(true);
    model.setVisible(false);
    EXPECT_EQ(model.getHelpTopic(), nullptr);
    EXPECT_FALSE(model.isActive());
    EXPECT_TRUE(model.isEnabled());
    EXPECT_FALSE(model.isSelected());
    EXPECT_TRUE(model.isVisible());
    EXPECT_EQ(model.getBitmapProvider(), nullptr);
    EXPECT_EQ(model.getLabelTextProvider(), nullptr);
    EXPECT_EQ(model.getNumericValueProvider(), nullptr);
    EXPECT_EQ(model.getValueTextProvider(), nullptr);
    EXPECT_EQ(observer.calls, 0);
}

TEST(CUIFModelTest, ASimpleTextProviderKeepsThePointerOrAnOwnCopy)
{
    static const char literal[] = "Stitch";
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> borrowed(new UIF::CUIFSimpleTextProvider(literal, false));
    // The pointers themselves are compared: without a copy the provider returns the caller's text,
    // which must outlive it.
    EXPECT_EQ(borrowed->getText(), literal);

    char buffer[] = "abc";
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> copied(new UIF::CUIFSimpleTextProvider(buffer, true));
    // Changing the buffer after construction shows that the provider reads its own copy.
    buffer[0] = 'x';
    EXPECT_STREQ(copied->getText(), "abc");
    EXPECT_NE(copied->getText(), buffer);

    EXPECT_EQ(MMU::CRcPtr<UIF::CUIFSimpleTextProvider>(new UIF::CUIFSimpleTextProvider("", true))->getText(), nullptr);
    // The temporary pointer keeps the provider alive to the end of the full expression, so the
    // comparison does not read from a deleted one.
    EXPECT_EQ(MMU::CRcPtr<UIF::CUIFSimpleTextProvider>(new UIF::CUIFSimpleTextProvider(nullptr, true))->getText(), nullptr);
    const char* empty = "";
    EXPECT_EQ(MMU::CRcPtr<UIF::CUIFSimpleTextProvider>(new UIF::CUIFSimpleTextProvider(empty, false))->getText(), empty);

    MMU::CRcPtr<UIF::CUIFSimpleTextPresentationModel> model(new UIF::CUIFSimpleTextPresentationModel("OK", true));
    ASSERT_NE(model->getValueTextProvider(), nullptr);
    EXPECT_STREQ(model->getValueTextProvider()->getText(), "OK");
}

namespace {

// Swaps the two fonts compared with the built-in table, where index 0 gives PegFont13 and index 4
// gives PegFont16, so a result tells which source answered.
class TwoFonts : public UIF::IUIFFontProvider {
public:
    const PegFont* getFontByIndex(int index) override { return index < 4 ? &PegFont16 : &PegFont13; }
};

}  // namespace

TEST(CUIFModelTest, FontsComeFromTheRegisteredProviderElseFromTheBuiltInTable)
{
    EXPECT_EQ(UIF::IUIFFontProvider::getFont(0), &PegFont13);
    EXPECT_EQ(UIF::IUIFFontProvider::getFont(2), &PegFont13);
    EXPECT_EQ(UIF::IUIFFontProvider::getFont(4), &PegFont16);
    // Indexes outside the table, 6 and -1 here, give null instead of the nearest font.
    EXPECT_EQ(UIF::IUIFFontProvider::getFont(6), nullptr);
    EXPECT_EQ(UIF::IUIFFontProvider::getFont(-1), nullptr);
    EXPECT_EQ(UIF::IUIFFontProvider::previousFont(&PegFont16), &PegFont13);
    // The first font has none before it and is returned itself, while a font that is not in the
    // table gives null.
    EXPECT_EQ(UIF::IUIFFontProvider::previousFont(&PegFont13), &PegFont13);
    PegFont unknown;
    EXPECT_EQ(UIF::IUIFFontProvider::previousFont(&unknown), nullptr);
    {
        TwoFonts provider;
        EXPECT_EQ(UIF::IUIFFontProvider::getInstance(), &provider);
        EXPECT_EQ(UIF::IUIFFontProvider::getFont(0), &PegFont16);
        // The search follows the registered provider, so here PegFont16 comes before PegFont13.
        EXPECT_EQ(UIF::IUIFFontProvider::previousFont(&PegFont13), &PegFont16);
    }
    // The provider took itself out when the block ended, and the built-in table answers again.
    EXPECT_EQ(UIF::IUIFFontProvider::getInstance(), nullptr);
    EXPECT_EQ(UIF::IUIFFontProvider::getFont(0), &PegFont13);
}

TEST(CUIFModelDeathTest, ASecondFontProviderIsAFailedCheck)
{
    TwoFonts first;
    // The first provider must still be alive here, as the check fails only when a second one is
    // built beside it.
    EXPECT_DEATH(TwoFonts(), "Assertion failed! \\(.*IUIFFontProvider.cpp");
}
