// A presentation model whose picture is drawn in code: a column of white bands, one more than
// two per stitch per inch of the stitch regulator (parameter 646 KMT_SPI), fading from opaque at
// the top. With s = 646 > 0 and n = s + 2, the widget's height is cut into n steps (height / n
// rows each, integer division) and band i fills the first step - 3 rows of step i, edge to edge,
// white with alpha byte i x 220 / n; without a value, or with s <= 0, it draws nothing. Each
// change of 646 redraws the widgets that show it. Made on the window thread, where its
// announcements arrive.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICZorva {

class CUIRealStitchView : public UIF::CUIFPresentationModel,
                          public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    static constexpr std::int32_t kStitchDensity = 646;

    // The bands: it has no picture, so drawing always paints them.
    class CDrawer : public UIF::IUIFBitmapProvider {
    public:
        explicit CDrawer(CUIRealStitchView* view) : m_view(view) {}
        PegBitmap* getBitmap() override { return nullptr; }
        void drawEmpty(PegThing* thing) override;

    private:
        CUIRealStitchView* m_view;
    };

    CUIRealStitchView();
    ~CUIRealStitchView() override;

    UIF::IUIFBitmapProvider* getBitmapProvider() override { return m_drawer.get(); }
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    // The stitches per inch now; 0 without a value.
    static std::int32_t stitchDensity();

private:
    MMU::CRcPtr<CDrawer> m_drawer;
};

}  // namespace UICZorva
