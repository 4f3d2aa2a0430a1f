/*
 * Holds one self-contained demonstration screen in three constant tables. The nodes form a tree in
 * reading order, where the first number of a row is its depth and a row belongs to the nearest row
 * above it that is one level shallower. Each node picks a look by name and may pass arguments to
 * it, and nodes that name the same local model work on shared state, as the slider and its step
 * buttons do. Unlike the parameter-bound screens, the values here are fixed in the text, so no
 * machine parameter is needed. galleryScreen hands out the finished description.
 */
#include "ui/UICZorva/screens/GalleryScreen.h"

namespace UICZorva::screens {

namespace {

// Arguments replace $1 and $2 in the look's text. In mainTile(2, AS0-2) the label becomes '2' and
// the back picture AS0-2; the base menuTile supplies frame, fill and picture, and the override
// only moves the label from T0* to C0*. noFill likewise keeps number's frame 7 and value but drops
// the fill and changes the line colour. frameCell uses $1 as frame number and label, and placed
// uses it as label and position, so those samples show their own setting. A renamed look must be
// renamed in the nodes and in each base reference as well.
constexpr LookDef kGalleryLooks[] = {
    {"backdrop", "s0: frame 1, fill (232,236,240)"},
    {"title", "s0: frame 2, fill (102,153,255), label '$1' f5 (0,0,0) at C0/C0*"},
    {"frameCell", "s0: frame $1, fill (255,224,128), line (40,60,160), label '$1' f1 (0,0,0) at C0/C0"},
    // The menu tile family: the letter and the picture are the member's.
    {"menuTile",
     "s0: frame 4, fill (255,255,0), back $2 at C0/C0, label '$1' f5 (34,106,255) at L7/T0*; "
     "s2: frame 6, line (128,128,128), label '$1' f4 (0,0,0) at C0/C0"},
    {"mainTile", "base menuTile; s0: label '$1' f5 (34,106,255) at L7/C0*"},
    // A key with its own pressed look.
    {"key",
     "s0: frame 4, fill (216,216,216), label '$1' f4 (0,0,0) at C0/C0; "
     "s2: frame 4, fill (240,192,64), label '$1' f4 (0,0,0) at C0/C0; "
     "s6: frame 6, fill (255,255,255), label '$1' f4 (0,0,0,96) at C0/C0"},
    // Derived, then replaced: the disabled states show their own pictures ungreyed.
    {"pagingPrevious",
     "s0: frame 4, fill (192,192,192), content PREVIOUS_PAGE_ENABLED at C0/C0; s1: frame 5, content PREVIOUS_PAGE_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content PREVIOUS_PAGE_ENABLED at C0/C0; s3: frame 6, content PREVIOUS_PAGE_DISABLED at C0/C0"},
    {"pagingNext",
     "s0: frame 4, fill (192,192,192), content NEXT_PAGE_ENABLED at C0/C0; s1: frame 5, content NEXT_PAGE_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content NEXT_PAGE_ENABLED at C0/C0; s3: frame 6, content NEXT_PAGE_DISABLED at C0/C0"},
    // Only state 0: disabled, it is derived (no fill, frame 5, the picture greyed).
    {"plainPicture", "s0: frame 4, fill (192,192,192), content NEXT_PAGE_ENABLED at C0/C0"},
    {"placed", "s0: frame 2, fill (255,255,255), line (128,128,128), label '$1' f1 (0,0,0) at $1"},
    {"tall", "s0: frame 2, fill (255,255,255), line (128,128,128), back OK at C0/T4, label 'T82' f1 (0,0,0) at C0/T82"},
    {"paper", "s0: frame 1, fill (255,255,255)"},
    {"cyan", "s0: frame 1, fill (0,255,255)"},
    {"veil", "s0: frame 1, fill (0,0,255) alpha 178"},
    {"number", "s0: frame 7, fill (255,255,255), line (0,128,0), value f4 (0,0,0) at C0/C0"},
    {"noFill", "base number; s0: fill -, line (160,0,0)"},
    {"modelText", "s0: frame 3, fill (255,248,224), line (192,160,96), content (model) at R2/C0, value f1 (120,60,0) at L4/C0"},
    {"redTransparent", "s0: frame 2, fill (64,160,64), line (0,0,0), back STORE (255,0,0) at C0/C0"},
    {"card", "s0: frame 2, fill (48,56,72), line (240,192,64), label '$1' f1 (255,255,255) at C0/C0"},
    {"popupCard", "s0: frame 3, fill (255,255,224), line (0,0,0), label 'popup' f1 (0,0,0) at C0/C0"},
    {"frameBox", "s0: frame 2, fill (255,255,255), line (160,160,160)"},
    {"entry", "s0: frame 2, fill (244,244,244), line (192,192,192); s2: frame 2, fill (48,112,192), line (0,0,0)"},
    {"bar", "s0: frame 2, fill (255,255,255), line (0,0,0); s2: frame 2, fill (64,160,64), line (32,96,224)"},
    {"icon", "s0: frame 1, back $1 at C0/C0"},
};

// Positions are relative to the parent. The byValue deck holds 20 and so matches card=20, while
// orLast holds 15, which matches none of 10, 20 and 30 and tests the choice without a match. The
// slider, minus, level and plus nodes share local(level), whose start value 60 is written only at
// the slider; from there minus gives 50 and plus 70. previous and next find their deck by the id
// pages, and up, down and page find theirs by the id list, so these ids must stay in step. The
// list has three row templates and scrolls by 3.
constexpr Node kGalleryNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=backdrop"},
    {1, "title", "panel", 4, 4, 300, 26, "look=title('Screen gallery')"},
    {1, "frames", "panel", 306, 4, 170, 26, "look=plain"},
    {2, "", "button", 1, 1, 19, 24, "look=frameCell(1)"},
    {2, "", "button", 22, 1, 19, 24, "look=frameCell(2)"},
    {2, "", "button", 43, 1, 19, 24, "look=frameCell(3)"},
    {2, "", "button", 64, 1, 19, 24, "look=frameCell(4)"},
    {2, "", "button", 85, 1, 19, 24, "look=frameCell(5)"},
    {2, "", "button", 106, 1, 19, 24, "look=frameCell(6)"},
    {2, "", "button", 127, 1, 19, 24, "look=frameCell(7)"},
    {2, "", "button", 148, 1, 19, 24, "look=frameCell(8)"},
    {1, "tileNormal", "button", 4, 34, 72, 44, "look=mainTile(2, AS0-2) help=w4701"},
    {1, "tileSelected", "button", 80, 34, 72, 44, "look=mainTile(4, SRC_SIGNALS)"},
    {1, "tileDisabled", "button", 156, 34, 72, 44, "look=mainTile(5, AS0-4)"},
    {1, "tilePressed", "button", 232, 34, 72, 44, "look=menuTile(6, AS0-5) repeat=1"},
    {1, "keyPressed", "button", 308, 34, 52, 44, "look=key(K) release"},
    {1, "greyed", "button", 364, 34, 52, 44, "look=plainPicture"},
    {1, "ownDisabled", "button", 420, 34, 56, 44, "look=pagingNext"},
    {1, "placeCentre", "panel", 4, 82, 110, 28, "look=placed('C0/C0*')"},
    {1, "placeLeft", "panel", 4, 112, 110, 28, "look=placed('L10/C0*')"},
    {1, "placeRight", "panel", 4, 142, 110, 28, "look=placed('R9/C0')"},
    {1, "tall", "panel", 118, 82, 62, 98, "look=tall"},
    {1, "byValue", "deck", 184, 82, 70, 36, "model=value(20, 0, 30) mode=1 look=outline"},
    {2, "", "panel", 0, 0, 70, 36, "look=card('card 10') card=10"},
    {2, "", "panel", 0, 0, 70, 36, "look=card('card 20') card=20"},
    {2, "", "panel", 0, 0, 70, 36, "look=card('card 30') card=30"},
    {1, "orLast", "deck", 258, 82, 70, 36, "model=value(15, 0, 30) mode=2 look=outline"},
    {2, "", "panel", 0, 0, 70, 36, "look=card('card 10') card=10"},
    {2, "", "panel", 0, 0, 70, 36, "look=card('card 20') card=20"},
    {2, "", "panel", 0, 0, 70, 36, "look=card('card 30') card=30"},
    {1, "pages", "deck", 332, 82, 62, 36, "model=local(pages) look=outline"},
    {2, "", "panel", 0, 0, 62, 36, "look=card('page 0')"},
    {2, "popup", "popup", 24, 6, 36, 24, "look=popupCard"},
    {1, "previous", "button", 398, 82, 38, 36, "look=pagingPrevious repeat=1 previousOf=pages"},
    {1, "next", "button", 438, 82, 38, 36, "look=pagingNext repeat=1 nextOf=pages"},
    {1, "listFrame", "panel", 184, 122, 160, 88, "look=frameBox"},
    {2, "list", "list", 2, 2, 110, 84, "model=value(2, 0, 6) scroll=3 look=plain"},
    {3, "", "button", 0, 0, 108, 26, "look=entry"},
    {3, "", "button", 0, 28, 108, 26, "look=entry"},
    {3, "", "button", 0, 56, 108, 26, "look=entry"},
    {2, "up", "button", 114, 2, 44, 26, "look=key(up) scrollUpOf=list"},
    {2, "down", "button", 114, 30, 44, 26, "look=key(down) scrollDownOf=list"},
    {2, "page", "panel", 114, 58, 44, 26, "model=pageText(list) look=number"},
    {1, "bar", "barGraph", 348, 122, 128, 16, "model=value(70, 0, 100) look=bar"},
    {1, "band", "barGraph", 348, 140, 128, 16, "model=value(80, 0, 100) band look=bar"},
    {1, "column", "barGraph", 348, 158, 16, 52, "model=value(35, 0, 100) look=bar"},
    {1, "slider", "barGraph", 368, 158, 108, 14, "model=local(level, value(60, 0, 100)) interactive look=bar"},
    {1, "minus", "valueButton", 368, 176, 34, 34, "model=local(level) step=-10 look=key('-')"},
    {1, "level", "panel", 404, 176, 36, 34, "model=numericText(local(level), '%.0f', 1) look=number"},
    {1, "plus", "valueButton", 442, 176, 34, 34, "model=local(level) step=10 nowrap look=key('+')"},
    {1, "paper", "panel", 4, 184, 112, 52, "look=paper"},
    {2, "cyan", "panel", 4, 4, 48, 20, "look=cyan"},
    {2, "veil", "panel", 56, 4, 52, 20, "look=veil"},
    {2, "", "panel", 4, 28, 104, 20, "look=icon(ICON_16_010_01)"},
    {1, "number", "panel", 4, 240, 54, 28, "model=value(42, 0, 100) look=number"},
    {1, "modelText", "panel", 62, 240, 118, 28, "model=text('from the model') look=modelText"},
    {1, "red", "panel", 120, 184, 60, 52, "look=redTransparent"},
    {1, "help", "html", 184, 214, 160, 54, "model=text(gallery) look=outline"},
    {1, "noFill", "panel", 348, 214, 128, 24, "model=value(7) look=noFill"},
    {1, "icons", "panel", 348, 242, 128, 26, "look=frameBox"},
    {2, "", "panel", 2, 2, 40, 22, "look=icon(OK)"},
    {2, "", "panel", 44, 2, 40, 22, "look=icon(ESC)"},
    {2, "", "panel", 86, 2, 40, 22, "look=icon(MEMORYSTICK)"},
};

// The whole tree is one segment, so the depths run on from the single root at 0 without a second
// table.
constexpr Segment kGallerySegments[] = {{kGalleryNodes}};

// Kept at namespace scope, so it must stay above the registration: objects of one source file that
// need run-time initialisation are set up in the order they are defined. The description has no
// wiring and no word list, which is why it stops after the looks.
const Description kGallery{"gallery", kGallerySegments, kGalleryLooks};

}  // namespace

// Returns a reference to the one constant object, which lives until the program ends, so a caller
// may keep the reference.
const Description& galleryScreen()
{
    return kGallery;
}

// Takes the function's address, so the description is reached through a call and not copied here.
// Keep this definition last, after the tables and kGallery it leads to.
const CDescriptionRegistration kGalleryRegistration(&galleryScreen);

}  // namespace UICZorva::screens
