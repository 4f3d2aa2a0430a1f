// A diagnostic picture of the display's 256-colour palette: a 16 x 16 grid of filled cells over
// the widget, cell (row r, column c) in the colour of palette index r * 16 + c. The colours are
// those the screen's palette gives the indices (the 3-3-2 table without a screen). Window thread.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {
class CUIFWidget;
}

namespace UICUtil {

class CUIModel332ColorPalette : public UIF::CUIFPresentationModel {
public:
    // Draws nothing of its own, so that drawing calls drawEmpty, which draws the palette.
    class CDrawer : public UIF::IUIFBitmapProvider {
    public:
        // A failed check without a model (not counted).
        explicit CDrawer(CUIModel332ColorPalette* model);
        PegBitmap* getBitmap() override { return nullptr; }
        void drawEmpty(PegThing* thing) override;

    private:
        CUIModel332ColorPalette* m_model;
    };

    CUIModel332ColorPalette();
    UIF::IUIFBitmapProvider* getBitmapProvider() override { return m_drawer.get(); }
    virtual void drawPalette(PegThing* widget);

private:
    MMU::CRcPtr<CDrawer> m_drawer;
};

}  // namespace UICUtil
