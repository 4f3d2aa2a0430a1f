// The final wiring of the service window: after the last test page the build attaches, in one
// fixed order, the clicks that show a card of a deck, and the previous and next buttons of the
// decks that page. A card row appends "show card N of the deck" (the deck's minimum, read
// then, plus N) after the button's own click actions; a paging row makes the button the deck's
// previous or next button, and a later one of the same deck takes the deck's hold from the
// earlier (which still pages, but is no longer enabled or disabled by the deck).
//
// The rows of the menus and pages of this tree come first; then the rows whose widgets belong
// to test pages and menus that other page groups build. Every row is attached: one that names
// a widget or deck the description lacks fails the build. The route of virtual function 46
// while the root is shown follows them.
#pragma once

#include <span>

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

struct CServiceWiringRow {
    enum class Kind { Card, Previous, Next };
    int order;
    const char* widget;
    Kind kind;
    const char* deck;
    int card = 0;
};

std::span<const CServiceWiringRow> serviceWiringRows();
std::span<const CServiceWiringRow> serviceLaterWiringRows();

// The wiring records of the service description made from the rows, made on the first call.
std::span<const char* const> serviceWiring();

}  // namespace UICZorva::screens
