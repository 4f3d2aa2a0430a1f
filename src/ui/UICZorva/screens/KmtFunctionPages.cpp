#include "ui/UICZorva/screens/KmtScreen.h"

namespace UICZorva::screens {

namespace {

// A function button of a page's grid: sets the parameter to its code on release.
#define KMT_FUNCTION(depth, param, code, icon, x, y)                                                 \
    {depth, "", "valueButton", x, y, 60, 50, "model=param(" param ") fixed=" code " release look=function(" icon ") nav=dialogDeck:0"}

// The page card, its location picture or deck, the close button and the grid start.
#define KMT_PAGE_HEAD(id)                                                                              \
    {0, id, "panel", 0, 0, 480, 272, "status look=icon(PANELCONFIGURATIONHANDLEBUTTONSNORMAL) show=stopUSCOnly"}

#define KMT_CLOSE_AND_GRID(id)                                                                         \
    {1, id ".close", "button", 403, 0, 52, 42, "release look=functionClose nav=dialogDeck:0"},         \
        {1, id ".grid", "panel", 96, 32, 295, 105, "status look=plain hide=sendMsg(CMsgPARSaveParameterSettings, '')"}

// A handle-key page: seven codes in two rows, code 7 in debug mode, the location deck on the
// active handle type with the key's markers on the rear and front pictures.
#define KMT_KEY_PAGE(id, param, rearX, frontX)                                                         \
    KMT_PAGE_HEAD(id), KMT_CLOSE_AND_GRID(id),                                                         \
        KMT_FUNCTION(2, param, "0", "ICON_16_013_01", 116, 0),                                          \
        KMT_FUNCTION(2, param, "2", "ICON_16_012_01", 174, 0),                                          \
        KMT_FUNCTION(2, param, "3", "ICON_16_014_01", 232, 0),                                          \
        KMT_FUNCTION(2, param, "6", "ICON_16_018_01", 0, 0),                                            \
        KMT_FUNCTION(2, param, "1", "ICON_16_011_01", 58, 0),                                           \
        KMT_FUNCTION(2, param, "4", "ICON_16_016_01", 0, 51),                                           \
        KMT_FUNCTION(2, param, "5", "ICON_16_015_01", 58, 51),                                          \
        {2, id ".debug", "panel", 116, 51, 60, 50, "status model=debugVisible look=plain"},            \
        KMT_FUNCTION(3, param, "7", "ICON_16_017_01", 0, 0),                                            \
        {1, id ".location", "deck", 68, 152, 344, 92, "status model=activeHandleType look=plain"},      \
        {2, "", "panel", 0, 0, 344, 92, "look=plain"},                                                  \
        {2, "", "panel", 0, 0, 344, 92, "status look=icon(RENDERING_REAR)"},                            \
        {3, "", "panel", rearX, 4, 32, 32, "look=icon(RENDERING_MARKER)"},                              \
        {2, "", "panel", 0, 0, 344, 92, "status look=icon(RENDERING_FRONT)"},                           \
        {3, "", "panel", frontX, 4, 32, 32, "look=icon(RENDERING_MARKER)"}

// Cards 1 to 5 of the dialog deck: the back kick, then handle keys 0 to 3.
constexpr Node kFunctionPages[] = {
    KMT_PAGE_HEAD("backKickPage"),
    {1, "", "panel", 68, 152, 344, 92, "look=icon(RENDERING_SITDOWN)"},
    {1, "", "panel", 224, 200, 32, 34, "look=icon(RENDERING_MARKER)"},
    KMT_CLOSE_AND_GRID("backKickPage"),
    KMT_FUNCTION(2, "663", "0", "ICON_16_013_01", 58, 0),
    KMT_FUNCTION(2, "663", "2", "ICON_16_012_01", 116, 0),
    KMT_FUNCTION(2, "663", "3", "ICON_16_014_01", 174, 0),
    KMT_FUNCTION(2, "663", "6", "ICON_16_018_01", 0, 0),
    {2, "backKickPage.debug", "panel", 0, 51, 60, 50, "status model=debugVisible look=plain"},
    KMT_FUNCTION(3, "663", "7", "ICON_16_017_01", 0, 0),
    KMT_KEY_PAGE("key0Page", "651", 44, 50),
    KMT_KEY_PAGE("key1Page", "652", 72, 70),
    KMT_KEY_PAGE("key2Page", "653", 241, 242),
    KMT_KEY_PAGE("key3Page", "654", 266, 260),
};

#undef KMT_KEY_PAGE
#undef KMT_CLOSE_AND_GRID
#undef KMT_PAGE_HEAD
#undef KMT_FUNCTION

}  // namespace

std::span<const Node> kmtFunctionPages()
{
    return kFunctionPages;
}

}  // namespace UICZorva::screens
