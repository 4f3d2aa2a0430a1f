// The bitmap stream factory over real archives in a temporary data root: the picture and page
// search orders, the skin and language parameters, the placeholder and the language list.
#include "ui/UICUtil/ResourcesTesting.h"

#include <memory>

#include "persistence/FSAI/IReader.h"
#include "support/ImageStreams.h"
#include "ui/UICUtil/CModelLanguages.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/IUIFTextProvider.h"
#include "ui/UIF/UIFTesting.h"

using namespace resources_testing;
using UICUtil::CUIBitmapStreamFactory;
using uici_testing::ChangeProbe;
using uici_testing::CVariant;

namespace {

// The factory belongs to the ui worker: the fixture creates, calls and deletes it inside ui.run.
// Results are copied into strings captured by reference, so the comparisons can run on the test's
// own thread after the run has returned.
class BitmapStreamFactoryTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // Whether a first skin value has been delivered is static state that outlives a factory.
        // Without this reset, a skin announced in an earlier test would make the first one here
        // count as a later change.
        CUIBitmapStreamFactory::resetFirstSkinDelivery();
        ui.run([&] { factory = new CUIBitmapStreamFactory; });
    }
    void TearDown() override
    {
        // The delete still needs the ui worker, so it comes before the base tear-down.
        ui.run([&] { delete factory; });
        ResourceTest::TearDown();
    }
    // "tag:content" of the stream the factory opens for the name, "" for none.
    std::string stream(const std::string& name)
    {
        std::string result;
        ui.run([&] {
            // The caller owns the reader, and a null one leaves the result empty. The bytes are
            // copied without being decoded, which is why the tests can store plain words as
            // picture content.
            std::unique_ptr<UIF::CUIFStreamedBitmapProvider::IStreamReader> reader(factory->openBitmapStream(name.c_str()));
            if (!reader) return;
            std::string bytes(static_cast<std::size_t>(reader->getSize()), '\0');
            reader->read(reinterpret_cast<std::uint8_t*>(bytes.data()), reader->getSize());
            result = std::string(reader->getType()) + ":" + bytes;
        });
        return result;
    }
    std::string page(const std::string& name)
    {
        std::string result;
        ui.run([&] {
            // The smart pointer keeps the provider alive until its text has been copied into the
            // result. A missing provider becomes "(null)", so it can't be mistaken for an empty
            // page.
            MMU::CRcPtr<UIF::IUIFTextProvider> text(factory->openPageStream(name.c_str()));
            result = text.isNull() ? "(null)" : text->getText();
        });
        return result;
    }
    // Language and skin reach the factory as parameter announcements, the way it gets them in use,
    // not through a setter.
    void language(const std::string& name) { announce(UICUtil::kLanguageParameter, new CVariant(name)); }
    void skin(std::int32_t value) { announce(UICUtil::kSkinParameter, new CVariant(value)); }
    void initialize()
    {
        ui_testing::StepDone step;
        // The done flag is read straight after the run, so the factory has to finish its
        // initialisation step within that one call.
        ui.run([&] { factory->initialize(uici_testing::stepToken(step)); });
        ASSERT_TRUE(step.done);
    }

    CUIBitmapStreamFactory* factory = nullptr;
};

}  // namespace

TEST_F(BitmapStreamFactoryTest, PicturesComeFromSkinGraphicsLanguageEnglishThenLooseFiles)
{
    // The content words mostly name the archive they sit in, so the result tells which source won.
    // "both" is in skin, graphics and English, "flag" in graphics and Deutsch; the other names
    // show the fall-backs and the order of the extensions.
    zip("ui_skin_3.zip", {{"both.png", "skin"}});
    zip("ui_graphics.zip", {{"both.png", "graphics"}, {"pick.bmp", "bmp"}, {"pick.gif", "gif"}, {"flag.png", "graphics"}});
    zip("ui_language_english.zip", {{"eng.png", "english"}, {"both.gif", "english"}});
    zip("ui_language_deutsch.zip", {{"flag.png", "deutsch"}, {"de.gif", "deutsch"}});
    testing_support::writeFile(root / "PC_CARD" / "AppData" / "loose.gif", "loose");
    testing_support::writeFile(root / "PC_CARD" / "AppData" / "twice.gif", "gif file");
    testing_support::writeFile(root / "PC_CARD" / "AppData" / "twice.png", "png file");
    initialize();
    // Rows build on each other: a language or skin announced in one row stays in force for those
    // after it, so their order matters.
    struct Case {
        const char* language;  // null: unchanged
        std::int32_t skin;     // 0: unchanged
        const char* name;
        const char* found;
    };
    // Two names are asked for twice to show a switch. "both" is png:graphics at first, and after
    // skin 300 (300 / 100 = 3) ui_skin_3.zip answers with png:skin. "language::flag" gives the
    // graphics picture under English and png:deutsch once Deutsch is announced.
    const Case cases[] = {
        {nullptr, 0, "both", "png:graphics"},           // no skin before 335 is delivered
        {nullptr, 0, "pick", "bmp:bmp"},                // png, bmp, gif within an archive
        {nullptr, 0, "eng", "png:english"},             //
        {nullptr, 0, "language::flag", "png:graphics"}, // English has none: the plain name
        {nullptr, 0, "loose", "gif:loose"},             //
        {nullptr, 0, "twice", "png:png file"},          // loose .png before .gif
        {nullptr, 0, "nowhere", ""},                    //
        {nullptr, 0, "", ""},                           //
        {nullptr, 0, "../root/PC_CARD/AppData/loose", ""},  // no way out through a name
        {nullptr, 300, "both", "png:skin"},             // skin 3 before the graphics
        {"Deutsch", 0, "language::flag", "png:deutsch"},
        {nullptr, 0, "de", "gif:deutsch"},              //
        {nullptr, 0, "eng", "png:english"},             // English is the language's fall-back
        {"Undefined", 0, "eng", "png:english"},         // pictures of "undefined" are English
    };
    for (const Case& c : cases) {
        if (c.language) language(c.language);
        // Zero stands for "leave the skin alone", so this table can't announce a skin of 0; the
        // mapping of 0 is checked in the next test.
        if (c.skin) skin(c.skin);
        EXPECT_EQ(stream(c.name), c.found) << c.name;
    }
}

TEST_F(BitmapStreamFactoryTest, SkinNumbersOfParameter335)
{
    // Small positive values in the table stand for themselves (3, 5). From the hundreds on, the
    // integer quotient by 100 counts: 399 gives 3 and 1234 gives 12. Zero and negative values fall
    // back to 1.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{3, 3}, {300, 3}, {399, 3}, {5, 5}, {0, 1}, {-5, 1}, {1234, 12}};
    for (const auto& [value, number] : cases) EXPECT_EQ(CUIBitmapStreamFactory::skinArchiveNumber(value), number) << value;
}

TEST_F(BitmapStreamFactoryTest, LaterSkinChangesFreeThePicturesAndDeinitialisingStopsOnlyTheLanguage)
{
    // This one must be a real picture, since the test needs it decoded: 2 x 2 pixels of 4 bytes
    // make the 16 bytes.
    const image_streams::Bytes png = image_streams::pngRGBA(2, 2, std::vector<std::uint8_t>(16, 200));
    zip("ui_graphics.zip", {{"dot.png", bytesOf(png)}});
    zip("ui_skin_2.zip", {{"mark.png", "skin two"}});
    initialize();
    UIF::CUIFLoadableBitmapProvider* dot = nullptr;
    // Loads the picture, announces a skin value and reports whether the decoded bitmap survived
    // it. Each call ends with the bitmap freed, so the next one starts by decoding again.
    const auto decodedAfter = [&](std::int32_t value) {
        bool kept = false;
        ui.run([&] {
            dot = UIF::CUIFLoadableBitmapProvider::getOrCreate("dot");
            // Asking for the bitmap forces the decoding. Without it there would be nothing to
            // free, and the result below would say nothing about the skin change.
            ASSERT_NE(dot->getBitmap(), nullptr);
        });
        skin(value);
        // The return value serves as the probe: true means a bitmap was still held and has been
        // freed now, false that the announcement had already dropped it.
        ui.run([&] { kept = dot->freeBitmap(); });
        return kept;
    };
    // 100 and 101 both lead to skin archive 1, so the pictures are freed because a further value
    // was delivered, not because the archive number changed.
    EXPECT_TRUE(decodedAfter(100));   // the first delivery keeps the pictures
    EXPECT_FALSE(decodedAfter(101));  // later ones free them

    ui_testing::StepDone down;
    // The factory is stopped but not deleted, and it must still open streams afterwards. Its
    // language stays at the initial English because the Deutsch announcement no longer reaches it.
    ui.run([&] { factory->deinitialize(uici_testing::stepToken(down)); });
    EXPECT_TRUE(down.done);
    language("Deutsch");
    EXPECT_EQ(factory->getLanguage(), "English");
    skin(200);
    // "mark" exists in ui_skin_2.zip alone, so finding it proves that the value 200 was still
    // taken in after the deinitialising.
    EXPECT_EQ(stream("mark"), "png:skin two");
}

TEST_F(BitmapStreamFactoryTest, PagesComeFromLanguageEnglishScriptsAndLooseFiles)
{
    // The pictures hold a mere "x": a page built around a picture refers to it by name, and its
    // bytes are not decoded here.
    zip("ui_language_deutsch.zip", {{"de.htm", "<p>de</p>"}, {"pic.png", "x"}, {"both.htm", "<p>deutsch</p>"}});
    zip("ui_language_english.zip", {{"en.htm", "<p>en</p>"}, {"both.htm", "<p>english</p>"}, {"shot.gif", "x"}});
    zip("servicescriptsstandard.zip", {{"service.htm", "<p>service</p>"}});
    testing_support::writeFile(root / "PC_CARD" / "AppData" / "card.htm", "<p>card</p>");
    initialize();
    language("Deutsch");
    struct Case {
        const char* name;
        const char* text;
    };
    // "both.htm" is in two archives and the Deutsch one wins. "pic.htm" exists nowhere as a page,
    // but pic.png does, so a page showing it is made up. "any.gif" exists nowhere at all and still
    // gets its page, so a picture name isn't looked up first. An empty name gives no provider,
    // unlike an unknown one.
    const Case cases[] = {
        {"de.htm", "<p>de</p>"},
        {"both.htm", "<p>deutsch</p>"},
        {"pic.htm", "<body><img src=\"pic.png\"/></body>"},  // a picture of the page's base name
        {"en.htm", "<p>en</p>"},
        {"service.htm", "<p>service</p>"},
        {"card.htm", "<p>card</p>"},
        {"shot.htm", "<body><img src=\"shot.gif\"/></body>"},  // the English picture, last
        {"any.gif", "<body><img src=\"any.gif\"/></body>"},  // a picture name is its own page
        {"gone.htm", "<body><font color=red>Page gone.htm not found!</font></body>"},
        {"../x.htm", "<body><font color=red>Page ../x.htm not found!</font></body>"},
        {"", "(null)"},
    };
    for (const Case& c : cases) EXPECT_EQ(page(c.name), c.text) << c.name;
}

TEST_F(BitmapStreamFactoryTest, AMissingPictureGetsTheDecodablePlaceholderAndAWarning)
{
    std::int32_t length = 0;
    const std::uint8_t* block = nullptr;
    ui.run([&] { block = factory->bitmapNotFound("ok_button", length); });
    // The length has to be right before going on: the tag check reads three bytes of the block,
    // and the provider is then told to read the full length.
    ASSERT_EQ(length, 416);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 3), "png");
    MMU::CRcPtr<UIF::CUIFStreamedBitmapProvider> picture(new UIF::CUIFStreamedBitmapProvider);
    // The provider takes the block whole, with the type tag in front of the picture data, which is
    // the form bitmapNotFound returns.
    ASSERT_TRUE(picture->initFromStream(block, length));
    ASSERT_NE(picture->getBitmap(), nullptr);
    EXPECT_EQ(picture->getBitmap()->wWidth, 40);
    EXPECT_EQ(picture->getBitmap()->wHeight, 30);
    // The whole list is compared, so a second line, for instance from the decoding, would fail the
    // test too.
    EXPECT_EQ(lines(), std::vector<std::string>{"CUIBitmapStreamFactory bitmap not found: ok_button"});
}

TEST_F(BitmapStreamFactoryTest, ALanguageNameNeverOpensAnArchiveOutsideTheDataRoot)
{
    // "ui_language_" + "../../x" + ".zip" would lead through this folder to an archive beside the root.
    std::filesystem::create_directories(root / "ui_language_..");
    zip("x.zip", {{"page.htm", "outside"}, {"pic.png", "outside"}}, base);
    initialize();
    language("../../x");
    // The name is kept exactly as announced, so getLanguage doesn't tell whether an archive was
    // found for it.
    EXPECT_EQ(factory->getLanguage(), "../../x");
    EXPECT_EQ(page("page.htm"), "<body><font color=red>Page page.htm not found!</font></body>");
    EXPECT_EQ(stream("pic"), "");
}

TEST_F(BitmapStreamFactoryTest, LanguagesAreListedAndSelectingOneSwitchesOnce)
{
    zip("ui_language_english.zip", {{"languagenormal.png", bytesOf(image_streams::pngRGBA(1, 1, {0, 0, 0, 255}))}});
    zip("ui_language_francais.zip", {{"x.htm", "x"}});
    // Cutting 12 characters in front and 4 behind leaves "age_italiano", listed with a capital as
    // "Age_italiano". The next file has nothing between prefix and extension and must not show up.
    zip("old_ui_language_italiano.zip", {{"x.htm", "x"}});
    testing_support::writeFile(root / "ui_language_.zip", "too short");
    initialize();
    std::unique_ptr<ChangeProbe> probe;
    messaging_testing::Worker par = worker("PAR");
    // The probe is created and destroyed on the PAR worker, where the change requests arrive.
    par.run([&] { probe = std::make_unique<ChangeProbe>(std::initializer_list<std::int32_t>{138}); });
    UIF::CUIFValueModel* model = nullptr;
    std::vector<std::string> names;
    ui.run([&] {
        model = factory->createModelLanguages();
        // This reference keeps the model alive across the separate ui runs; the release near the
        // end of the test gives it back.
        model->addRef();
        // The maximum is the last valid index, not the count: three languages give 0 to 2.
        for (int i = 0; i <= int(model->getMax()); ++i) {
            auto* entry = static_cast<CUIBitmapStreamFactory::CModelLanguages::CLanguagePresentationModel*>(model->getItemModel(float(i)));
            names.push_back(entry->getDisplayName());
        }
    });
    // The file listing's order; a name with the mark further in is cut by the same counts.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Age_italiano", "English", "Francais"}));
    // Positions depend on the order of the directory listing, so they are looked up in the
    // unsorted names.
    const auto indexOf = [&](const std::string& name) { return float(std::find(names.begin(), names.end(), name) - names.begin()); };
    ui.run([&] {
        EXPECT_NE(model->getItemModel(indexOf("English"))->getBitmapProvider(), nullptr);  // English has its button
        EXPECT_EQ(model->getItemModel(indexOf("Francais"))->getBitmapProvider(), nullptr);
    });

    struct Case {
        float value;
        float stored;
        const char* language;
    };
    const float francais = indexOf("Francais");
    // With Francais at 1, setting 1.5 stores 1 and selects it. At 2 the half is left out, because
    // 2.5 would exceed the maximum of 2. A null language means the setting must stay as it was,
    // even though the value is stored.
    const Case cases[] = {
        {francais + (francais < 2.0f ? 0.5f : 0.0f), francais, "Francais"},  // truncated, in range
        {2.5f, 2.0f, nullptr},  // truncated into range, but the value itself is above the maximum
        {5.0f, 5.0f, nullptr},                    //
    };
    for (const Case& c : cases) {
        const std::string before = factory->getLanguage();
        ui.run([&] { model->setValue(c.value); });
        EXPECT_EQ(model->getValue(), c.stored) << c.value;
        EXPECT_EQ(factory->getLanguage(), c.language ? c.language : before) << c.value;
    }
    // One change request; its announcement comes back and stops there.
    ASSERT_TRUE(testing_support::eventually([&] { return probe->requests().size() == 1u; }));
    EXPECT_EQ(probe->requests()[0]->getValue(uici_testing::CParameter::Temp, true)->getString(), "Francais");
    language("Francais");
    // A missing request can't be waited for, so the PAR queue is drained first; a second request
    // would have been counted by then.
    par.flush();
    EXPECT_EQ(probe->requests().size(), 1u);
    ui.run([&] { model->release(); });
    par.run([&] { probe.reset(); });
}

TEST_F(BitmapStreamFactoryTest, AParameterNamesItsPictureAndHelpTopic)
{
    zip("ui_graphics.zip", {{"needle_type_2.png", bytesOf(image_streams::pngRGBA(3, 3, std::vector<std::uint8_t>(36, 50)))}});
    // Announced before the model exists: it has to pick up the last known value when constructed,
    // with no new announcement.
    announce(101, new CVariant(std::int32_t{2}));
    CUIBitmapStreamFactory::CModelParamToBitmap* model = nullptr;
    uif_testing::Observer observer;
    ui.run([&] {
        // Both prefixes get the value appended, so 2 leads to the picture "needle_type_2" and the
        // topic "help_needle_2". The model is active just when there is no picture, as the change
        // to 3 shows.
        model = new CUIBitmapStreamFactory::CModelParamToBitmap(101, "needle_type_", "help_needle_");
        model->addRef();
        // Attached after construction, so the count of 1 further down comes from the change to 3
        // alone.
        model->attach(&observer);
        EXPECT_STREQ(model->getValueTextProvider()->getText(), "2");
        EXPECT_NE(model->getBitmapProvider(), nullptr);
        EXPECT_FALSE(model->isActive());
        EXPECT_STREQ(model->getHelpTopic(), "help_needle_2");
    });
    announce(101, new CVariant(std::int32_t{3}));
    ui.run([&] {
        EXPECT_EQ(observer.calls, 1);
        EXPECT_STREQ(model->getValueTextProvider()->getText(), "3");
        EXPECT_EQ(model->getBitmapProvider(), nullptr);  // no picture of 3
        EXPECT_TRUE(model->isActive());
        EXPECT_STREQ(model->getHelpTopic(), "help_needle_3");
        model->detach(&observer);
        model->release();
    });
}
