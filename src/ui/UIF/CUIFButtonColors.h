// The constant colours of the framework's buttons: their decorations' light and dark edges.
#pragma once

#include "ui/UIF/CUIFColor.h"

namespace UIF {

struct CUIFButtonColors {
    static const CUIFColor& white();      // (255, 255, 255)
    static const CUIFColor& lightGrey();  // (230, 230, 230)
    static const CUIFColor& midGrey();    // (160, 160, 160)
    static const CUIFColor& darkGrey();   // (98, 98, 98)
};

}  // namespace UIF
