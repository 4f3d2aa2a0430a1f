// Skins and textures from parameter 335: the two lists, what picking an entry asks for, and
// the wallpaper of the current texture; the shipped default theme.
#include "ui/UICUtil/ResourcesTesting.h"

#include "support/BuildPaths.h"
#include "support/ImageStreams.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUISkins.h"
#include "ui/UIF/IUIFTextProvider.h"

using namespace resources_testing;
using UICUtil::CUISkins;

namespace {

// Runs the skin models on the ui thread and records their change requests on a second worker, PAR.
// A test announces a value of 335 with skin(), reads a list with entries(), picks by index with
// setValue, and then compares what the probe collected with requested(). Picking only asks for a
// value; a list shows a new current entry once 335 itself has been announced.
class SkinsTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        par = worker("PAR");
        // The probe for parameter 335 is made on PAR and destroyed there too, before the base
        // class tears down.
        par.run([&] { probe = std::make_unique<uici_testing::ChangeProbe>(std::initializer_list<std::int32_t>{335}); });
    }
    void TearDown() override
    {
        par.run([&] { probe.reset(); });
        ResourceTest::TearDown();
    }
    void skin(std::int32_t value) { announce(UICUtil::kSkinParameter, new uici_testing::CVariant(value)); }
    // The numbers of the list's entries, and whether each has a preview.
    std::vector<std::pair<std::string, bool>> entries(UIF::CUIFValueModel* list)
    {
        std::vector<std::pair<std::string, bool>> result;
        ui.run([&] {
            // getMax is the last index, not a count, so the loop includes it; an empty list
            // reports -1 and gives no entries.
            for (int i = 0; i <= int(list->getMax()); ++i) {
                UIF::CUIFPresentationModel* entry = list->getItemModel(float(i));
                result.emplace_back(entry->getValueTextProvider()->getText(), entry->getBitmapProvider() != nullptr);
            }
        });
        return result;
    }
    // The values of the change requests, once as many as expected arrived.
    std::vector<std::int32_t> requested(std::size_t count)
    {
        // The wait ends at count or more and the whole list is returned, so a surplus request
        // makes the caller's comparison fail.
        EXPECT_TRUE(testing_support::eventually([&] { return probe->requests().size() >= count; }));
        par.flush();
        std::vector<std::int32_t> values;
        for (const auto& p : probe->requests()) values.push_back(p->getValue(uici_testing::CParameter::Temp, true)->getLong());
        return values;
    }
    // Four bytes for each RGBA pixel, all 90, so size 5 takes 100 bytes. The width is what tells
    // one picture from another.
    static std::string png(int size) { return bytesOf(image_streams::pngRGBA(size, size, std::vector<std::uint8_t>(size * size * 4, 90))); }

    messaging_testing::Worker par{};
    std::unique_ptr<uici_testing::ChangeProbe> probe;
};

}  // namespace

TEST_F(SkinsTest, NumbersOfTheValue)
{
    // The value is skin * 100 + texture: 305 is skin 3, texture 5. A part that is 0 counts as 1,
    // so 300 gives texture 1 and 5 gives skin 1. Both parts may have two digits, as in 1010.
    const std::array<std::int32_t, 3> cases[] = {{305, 3, 5}, {300, 3, 1}, {5, 1, 5}, {0, 1, 1}, {1010, 10, 10}};
    for (const auto& [value, skin, texture] : cases) {
        EXPECT_EQ(CUISkins::skinOf(value), skin) << value;
        EXPECT_EQ(CUISkins::textureOf(value), texture) << value;
    }
}

TEST_F(SkinsTest, SkinsAreListedByNumberAndPickingOneKeepsTheTexture)
{
    // Sorting by text would put 10 before 2. The name with x instead of a number is still listed,
    // as -1, and therefore comes first.
    for (const char* name : {"ui_skin_10.zip", "ui_skin_2.zip", "ui_skin_1.zip", "ui_skin_x.zip"}) {
        zip(name, {{"skin_preview.png", png(2)}});
    }
    zip("ui_skin_3.zip", {{"readme.txt", "no preview"}});
    UIF::CUIFValueModel* themes = nullptr;
    ui.run([&] {
        themes = new CUISkins::CModelThemes;
        themes->addRef();
    });
    EXPECT_EQ(entries(themes), (std::vector<std::pair<std::string, bool>>{
                                   {"-1", true}, {"1", true}, {"2", true}, {"3", false}, {"10", true}}));
    ui.run([&] {
        themes->setValue(2.0f);  // skin 2 without a value of 335: the value 1
        // Picking has only sent a request; 335 still has no value, so no entry is current.
        EXPECT_EQ(themes->getValue(), -1.0f);
    });
    skin(305);
    ui.run([&] {
        // 305 means skin 3, which stands at index 3 of -1, 1, 2, 3, 10.
        EXPECT_EQ(themes->getValue(), 3.0f);
        // Index 2 is skin 2, and texture 5 of the current 305 is kept: 2 * 100 + 5 = 205.
        themes->setValue(2.0f);
        themes->setValue(7.0f);  // beyond the list: nothing
        themes->release();
    });
    EXPECT_EQ(requested(2), (std::vector<std::int32_t>{1, 205}));
}

TEST_F(SkinsTest, TexturesOfTheCurrentSkinAndItsWallpaper)
{
    // Previews are 2 pixels wide and the only full wallpaper is 5, so the width shows which file
    // was taken.
    zip("ui_skin_3.zip", {{"wallpapertexturesmall05.png", png(2)}, {"wallpapertexturesmall7.png", png(2)},
                          {"wallpapertexturesmall02.png", png(2)}, {"wallpapertexture05.png", png(5)}});
    UIF::CUIFValueModel* textures = nullptr;
    CUISkins::CBackgroundImagePresentationModel* background = nullptr;
    ui.run([&] {
        textures = new CUISkins::CModelTextures;
        textures->addRef();
        background = CUISkins::CBackgroundImagePresentationModel::getInstance();
        EXPECT_EQ(textures->getMax(), -1.0f);  // no value of 335 yet
        EXPECT_EQ(background->getBitmapProvider(), nullptr);
    });
    skin(305);
    // "wallpapertexturesmall7" is number 7, but its preview is looked up as "...07.png".
    EXPECT_EQ(entries(textures), (std::vector<std::pair<std::string, bool>>{{"2", true}, {"5", true}, {"7", false}}));
    ui.run([&] {
        // Texture 5 of the value 305 is the second of 2, 5, 7.
        EXPECT_EQ(textures->getValue(), 1.0f);
        UIF::IUIFBitmapProvider* wallpaper = background->getBitmapProvider();
        ASSERT_NE(wallpaper, nullptr);
        EXPECT_EQ(wallpaper->getBitmap()->wWidth, 5);
        // Index 2 is texture 7, which can be picked although it has no preview; with skin 3 that
        // asks for 307.
        textures->setValue(2.0f);
        textures->release();
        // The background model is a single shared instance, so it is destroyed here to keep its
        // state out of the next test.
        CUISkins::CBackgroundImagePresentationModel::destroyInstance();
    });
    EXPECT_EQ(requested(1), (std::vector<std::int32_t>{307}));
}

TEST_F(SkinsTest, TheShippedDefaultThemeHasItsPreviewItsTextureAndItsWallpaper)
{
    // The archive is copied into the test's own root, so it is the only skin the lists can find.
    std::filesystem::copy_file(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "ui_skin_1.zip", root / "ui_skin_1.zip");
    UIF::CUIFValueModel* themes = nullptr;
    UIF::CUIFValueModel* textures = nullptr;
    ui.run([&] {
        themes = new CUISkins::CModelThemes;
        themes->addRef();
        textures = new CUISkins::CModelTextures;
        textures->addRef();
    });
    EXPECT_EQ(entries(themes), (std::vector<std::pair<std::string, bool>>{{"1", true}}));
    // Choosing it (335 has no value on the shipped data) gives its texture and the wallpaper.
    ui.run([&] { themes->setValue(0.0f); });
    // Skin 1 picked without a current value asks for 1, which reads back as skin 1, texture 1.
    EXPECT_EQ(requested(1), (std::vector<std::int32_t>{1}));
    // Nothing here answers the request, so the test announces the value itself; only then do the
    // textures and the wallpaper have a skin to follow.
    skin(1);
    EXPECT_EQ(entries(textures), (std::vector<std::pair<std::string, bool>>{{"1", true}}));
    ui.run([&] {
        UIF::IUIFBitmapProvider* wallpaper = CUISkins::CBackgroundImagePresentationModel::getInstance()->getBitmapProvider();
        ASSERT_NE(wallpaper, nullptr);
        ASSERT_NE(wallpaper->getBitmap(), nullptr);
        EXPECT_EQ(wallpaper->getBitmap()->wWidth, 480);
        EXPECT_EQ(wallpaper->getBitmap()->wHeight, 272);
        themes->release();
        textures->release();
        CUISkins::CBackgroundImagePresentationModel::destroyInstance();
    });
}
