// The language page of the message box over data folders with generated language archives:
// the page indicator and the scroll keys, an entry that switches the language and saves the
// settings once, and the close button.
#include "MsgBoxTesting.h"

#include <filesystem>
#include <mutex>

#include "parameters/PARI/ParameterRequestMessages.h"
#include "support/TemporaryFolder.h"

using namespace msgbox_window_testing;

namespace {

// Counts the save messages it receives. The counter is atomic because the test thread polls it
// while another thread may be adding to it.
class SaveSpy : public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { ++saves; }
    std::atomic<int> saves{0};
};

// Each test calls useLanguages before it opens a box, so that the box finds the generated archives
// and not those of the shipped folder that the base SetUp installed.
class MsgBoxLanguagePageTest : public MsgBoxWindowTest {
protected:
    void TearDown() override
    {
        // The spy was made on the tool thread and is destroyed there too. This has to come before
        // the base TearDown, while the fixture's tool thread can still run work.
        if (spy) {
            ASSERT_TRUE(tool->run([&] { spy.reset(); }));
        }
        MsgBoxWindowTest::TearDown();
    }
    // A data folder with the shipped pictures and fonts and that many language archives.
    void useLanguages(int count)
    {
        const std::filesystem::path shipped(QEL_SHIPPED_DATA_DIR);
        folder = std::filesystem::path(temporary.path()) / ("languages" + std::to_string(count));
        std::filesystem::create_directories(folder);
        for (const char* file : {"ui_graphics.zip", "ui_font_small.bin", "ui_font_medium.bin", "ui_font_default.bin", "ui_font_bold.bin"}) {
            std::filesystem::copy_file(shipped / file, folder / file);
        }
        for (int i = 0; i < count; ++i) {
            // A count of 3 gives english, language101 and language102; a count of 0 leaves the
            // folder without a language archive. Starting at 100 keeps the numbers at three
            // digits.
            const std::string name = i == 0 ? "english" : "language" + std::to_string(100 + i);
            std::filesystem::copy_file(shipped / "ui_language_english.zip", folder / ("ui_language_" + name + ".zip"));
        }
        // Swaps the file access on the window thread: the container opened through the old factory
        // is released first, then the factory for the new folder takes the place of the old one.
        onWindowThread([&] {
            SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
            FSAI::IAbstractFactory::deleteInstance();
            FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.string()));
        });
    }
    std::string pageText(RunningBox& box)
    {
        UIF::CUIFWidget* w = widget(box, "languagePageText");
        std::string t;
        onWindowThread([&] {
            UIF::IUIFTextProvider* text = w ? w->getPresentationModel()->getValueTextProvider() : nullptr;
            // The text is copied while still on the window thread. A missing widget, provider or
            // text gives an empty string.
            if (text && text->getText()) t = text->getText();
        });
        return t;
    }
    // Visible and enabled.
    std::pair<bool, bool> state(RunningBox& box, const char* id)
    {
        UIF::CUIFWidget* w = widget(box, id);
        std::pair<bool, bool> s{false, false};
        // A missing widget counts as neither visible nor enabled; widget() has already recorded
        // the failure.
        onWindowThread([&] { s = {w && w->isVisible(), w && w->isEnabled()}; });
        return s;
    }
    testing_support::TemporaryFolder temporary{"qel-languages"};
    std::filesystem::path folder;
    std::unique_ptr<SaveSpy> spy;
};

}  // namespace

TEST_F(MsgBoxLanguagePageTest, ThirteenLanguagesScrollAndTwelveOrNoneHideTheScrollKeys)
{
    struct Case {
        int languages;
        const char* page;
        std::pair<bool, bool> previous, next;
    };
    // A page holds 12 entries: 13 languages need a second page, so the indicator reads "1 / 2" and
    // only the next key is enabled, while 12 fit on one page.
    const Case cases[] = {
        {13, "1 / 2", {true, false}, {true, true}},
        {12, "1 / 1", {false, false}, {false, false}},
        {0, "", {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        useLanguages(c.languages);
        RunningBox& box = newBox();
        ASSERT_NO_FATAL_FAILURE(open(box, 10, "Initial User Setup"));
        EXPECT_EQ(shownPage(box), widget(box, "languagePage"));
        // Without languages the indicator's text is left unchecked; only the hidden scroll keys
        // matter then.
        if (c.languages > 0) {
            EXPECT_EQ(pageText(box), c.page) << c.languages;
        }
        EXPECT_EQ(state(box, "languagePrevious").first, c.previous.first) << c.languages;
        EXPECT_EQ(state(box, "languageNext").first, c.next.first) << c.languages;
        // The enabled state is compared only for a key that is expected to be visible.
        if (c.previous.first) {
            EXPECT_EQ(state(box, "languagePrevious").second, c.previous.second) << c.languages;
        }
        if (c.next.first) {
            EXPECT_EQ(state(box, "languageNext").second, c.next.second) << c.languages;
        }
        // The box has to end before the next round exchanges the data folder under it.
        touchCentre(box, "languageClose");
        EXPECT_TRUE(ends(box, 1)) << c.languages;
    }
}

TEST_F(MsgBoxLanguagePageTest, AnEntryEndsTheBoxWithZeroSwitchesTheLanguageAndSavesOnce)
{
    useLanguages(3);
    // The program registers the parameter package's messages at start.
    PARI::CMsgPARSaveParameterSettings::registerClass();
    // Made on the tool thread, so TearDown must destroy it there.
    ASSERT_TRUE(tool->run([&] { spy = std::make_unique<SaveSpy>(); }));
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 10, "Initial User Setup"));
    const std::string before = bitmaps->getLanguage();
    touchCentre(box, "language2");
    EXPECT_TRUE(ends(box, 0));
    std::string after;
    onWindowThread([&] { after = bitmaps->getLanguage(); });
    EXPECT_NE(after, before);
    EXPECT_FALSE(after.empty());
    // Waits for one save or more, so that a second one does not end the wait but fails the exact
    // count below.
    EXPECT_TRUE(eventually([&] { return spy->saves.load() >= 1; }));
    onWindowThread([] {});
    EXPECT_EQ(spy->saves.load(), 1);
}

TEST_F(MsgBoxLanguagePageTest, TheLanguagePageLooksAsItsGoldenPicture)
{
    useLanguages(13);
    RunningBox& box = newBox();
    ASSERT_NO_FATAL_FAILURE(open(box, 10, "Initial User Setup"));
    // The crumb slides in from 54 pixels left on the kit's timer ticks.
    UIF::CUIFWidget* crumb = widget(box, "languageCrumb");
    UIF::CUIFWidget* holder = widget(box, "languageCrumbHolder");
    std::vector<int> places;
    // The offset is read before each tick, so the first value is the starting place and the
    // fortieth is the place after 39 ticks.
    for (int tick = 0; tick < 40; ++tick) {
        int offset = 0;
        onWindowThread([&] {
            offset = crumb->mReal.wLeft - holder->mReal.wLeft;
            PegThing::MessageQueue()->TimerTick();
        });
        // Empty work on the window thread lets the tick be handled before the next offset is read.
        onWindowThread([] {});
        // Repeated offsets are dropped, so the list holds the steps of the slide; only its first
        // and last entries are checked.
        if (places.empty() || places.back() != offset) places.push_back(offset);
    }
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.front(), -54);
    EXPECT_EQ(places.back(), 0);
    // Compared only after the ticks, since a crumb still on its way would change the picture.
    EXPECT_TRUE(looksLike("msgbox-language"));
}
