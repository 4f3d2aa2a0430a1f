// The container of every screen: a widget bound to a presentation model (its own default model
// when made without one). With a scroll model and a parent less high than itself, the panel
// scrolls vertically inside the parent: the model's range becomes 0 to the height difference
// whenever the panel is placed (it starts at its top), and the panel slides up by the value.
// With a bitmap scroll model its pictures scroll instead: the range becomes 0 to the picture's
// height less the area's, and the picture is drawn shifted up by the value. A panel whose first
// child is an HTML panel hands out that panel's scroll model. Panels come from a
// pool of their own, which takes exactly their size.
#pragma once

#include <cstddef>

#include "framework/MMU/PagedClassPool.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

class CUIFPanel : public CUIFWidget {
public:
    CUIFPanel(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    CUIFPanel(int x, int y, int width, int height, CUIFPresentationModel* model, std::uint16_t id, std::uint16_t style);
    // The widget copy bound to the source's three models (its scroll models made first).
    CUIFPanel(CUIFPanel& source);
    ~CUIFPanel() override;

    QEL_DECLARE_PAGED_POOL(CUIFPanel);

    virtual CUIFValueModel* getBitmapScrollModel();
    virtual CUIFValueModel* getScrollModel();

    CUIFWidget* clone() override { return new CUIFPanel(*this); }
    void drawBitmap(PegThing* thing, CUIFBitmapDescriptor* descriptor, IUIFBitmapProvider* provider, const PegRect& area,
                    PegRect* remaining) override;
    CUIFPresentationModel* getPresentationModel() override { return m_model.get(); }
    std::int32_t getKind() override { return kPanel; }
    void updatePosition() override;
    void onModelChanged() override;

    void setModel(CUIFPresentationModel* model) { bind(m_model, model); }
    void setBitmapScrollModel(CUIFValueModel* model) { bind(m_bitmapScroll, model); }
    void setScrollModel(CUIFValueModel* model) { bind(m_scroll, model); }

private:
    // The height the panel overhangs its parent's client area; 0 without a parent or overhang.
    std::int32_t overhang() const;
    // Range 0 to the overhang, value 0.
    void resetScroll();

    MMU::CRcPtr<CUIFPresentationModel> m_model;
    MMU::CRcPtr<CUIFValueModel> m_bitmapScroll;
    MMU::CRcPtr<CUIFValueModel> m_scroll;
};

}  // namespace UIF
