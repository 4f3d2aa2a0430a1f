// The picture menus "3 Sensors" and "5 Motors" of the service window: each tile asks for the
// sub-mode that tests its part, the picture around the tiles asks for nothing, and ESC leads
// back to the main menu.
#include "ui/UICZorva/ServiceWindowTesting.h"

namespace {

using service_testing::ServiceWindowTest;
using SubModes = std::vector<std::int32_t>;

constexpr int kSensorsTile[] = {390, 70};
constexpr int kMotorsTile[] = {240, 129};

TEST_F(ServiceWindowTest, EverySensorAndMotorTileAsksForItsTestSubMode)
{
    show(0);
    asked();
    const struct {
        const int* menuTile;
        int menuCard;
        int x, y, w, h;
        std::int32_t subMode;  // 0: nothing
    } tiles[] = {
        {kSensorsTile, 8, 93, 136, 90, 52, 42}, {kSensorsTile, 8, 233, 10, 90, 52, 45},
        {kSensorsTile, 8, 214, 174, 90, 52, 62}, {kSensorsTile, 8, 85, 38, 90, 52, 48},
        {kSensorsTile, 8, 2, 2, 120, 30, 0},     {kSensorsTile, 8, 300, 100, 60, 30, 0},
        {kMotorsTile, 9, 106, 73, 83, 52, 74},   {kMotorsTile, 9, 252, 11, 83, 52, 84},
        {kMotorsTile, 9, 216, 152, 83, 52, 76},  {kMotorsTile, 9, 2, 2, 120, 30, 0},
        {kMotorsTile, 9, 20, 200, 60, 40, 0},
    };
    for (const auto& tile : tiles) {
        tap(tile.menuTile[0], tile.menuTile[1]);
        ASSERT_EQ(card("menuDeck"), tile.menuCard);
        // Each menu page asks for idle when it shows.
        EXPECT_EQ(asked(), SubModes{1});
        tap(tile.x + tile.w / 2, tile.y + tile.h / 2);
        EXPECT_EQ(asked(), tile.subMode ? SubModes{tile.subMode} : SubModes{}) << tile.x << ", " << tile.y;
        // The corners of a tile belong to it too.
        if (tile.subMode) {
            tap(tile.x + 1, tile.y + 1);
            tap(tile.x + tile.w - 2, tile.y + tile.h - 2);
            EXPECT_EQ(asked(), (SubModes{tile.subMode, tile.subMode})) << tile.x << ", " << tile.y;
        }
        tap(432, 244);
        EXPECT_EQ(card("menuDeck"), 0);
        asked();
    }
}

TEST_F(ServiceWindowTest, TheSensorAndMotorMenusLieOnTheMachinePicture)
{
    show(0);
    tap(kSensorsTile[0], kSensorsTile[1]);
    EXPECT_TRUE(matchesGolden("service-sensors"));
    // A pressed tile shows only its letter.
    post(PM_LBUTTONDOWN, 93 + 45, 136 + 26);
    EXPECT_TRUE(matchesGolden("service-sensors-held"));
    post(PM_LBUTTONUP, 93 + 45, 136 + 26);
    tap(432, 244);
    tap(kMotorsTile[0], kMotorsTile[1]);
    EXPECT_TRUE(matchesGolden("service-motors"));
}

}  // namespace
