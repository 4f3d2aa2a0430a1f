/*
 * Builds each fixed grey on the first call of its function and hands out the same object by
 * reference afterwards, so callers share it for reading.
 */
#include "ui/UIF/CUIFButtonColors.h"

namespace UIF {

const CUIFColor& CUIFButtonColors::white()
{
    static const CUIFColor colour(255, 255, 255);
    return colour;
}

const CUIFColor& CUIFButtonColors::lightGrey()
{
    static const CUIFColor colour(230, 230, 230);
    return colour;
}

const CUIFColor& CUIFButtonColors::midGrey()
{
    static const CUIFColor colour(160, 160, 160);
    return colour;
}

const CUIFColor& CUIFButtonColors::darkGrey()
{
    static const CUIFColor colour(98, 98, 98);
    return colour;
}

}  // namespace UIF
