/*
 * Draws a column of translucent white bands whose number follows parameter 646. The view
 * subscribes to that parameter, and each change makes it notify its observers; the drawer then
 * reads the value afresh through stitchDensity(), so no copy of the density is kept.
 */
#include "ui/UICZorva/CUIRealStitchView.h"

#include "platform/peg/PegThing.h"

namespace UICZorva {

void CUIRealStitchView::CDrawer::drawEmpty(PegThing* thing)
{
    const std::int32_t density = stitchDensity();
    if (thing == nullptr || density <= 0) return;
    const PegRect& area = thing->mReal;
    // 646 is outside input: the band count is kept to what fits the widget.
    const std::int64_t n = std::int64_t(density) + 2;
    // With density 8 and a height of 200, n is 10, step is 20 and band 3 gets alpha 66.
    const std::int32_t step = static_cast<std::int32_t>(area.Height() / n);
    if (step <= 0) return;
    std::int32_t y = area.wTop;
    for (std::int64_t i = 0; i < n; ++i) {
        const auto alpha = static_cast<COLORVAL>(i * 220 / n);
        const COLORVAL white = (alpha << 24) | PegRGB(255, 255, 255);
        // The bottom row is inclusive, so a step of 4 still paints one row and a smaller one
        // paints none.
        if (step - 4 >= 0) thing->Rectangle(PegRect(area.wLeft, y, area.wRight, y + step - 4), PegColor(white, white, CF_FILL), 0);
        y += step;
    }
}

CUIRealStitchView::CUIRealStitchView() : m_drawer(new CDrawer(this))
{
    subscribe(kStitchDensity, true);
}

CUIRealStitchView::~CUIRealStitchView()
{
    leaveAll();
}

void CUIRealStitchView::receive(const PARI::CMsgPARParameterChanged&)
{
    notifyAll();
}

std::int32_t CUIRealStitchView::stitchDensity()
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(kStitchDensity);
    if (parameter.isNull()) return 0;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isScalar() ? value->getLong() : 0;
}

}  // namespace UICZorva
