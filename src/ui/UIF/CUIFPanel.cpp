/*
 * Scrolls either the panel itself or the picture it draws, each driven by a value model the panel
 * observes. Placing the panel sets the scroll range, and a later change of the value comes back
 * through onModelChanged, which moves the panel. The picture's range is set while drawing instead,
 * because only then are bitmap and area known.
 */
#include "ui/UIF/CUIFPanel.h"

#include <cmath>

#include "framework/TCSI/Assertion.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {

CUIFPanel::CUIFPanel(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : CUIFPanel(x, y, width, height, new CUIFDefaultPresentationModel, id, style)
{
}

CUIFPanel::CUIFPanel(int x, int y, int width, int height, CUIFPresentationModel* model, std::uint16_t id, std::uint16_t style)
    : CUIFWidget(x, y, width, height, id, style)
{
    setModel(model);
}

CUIFPanel::CUIFPanel(CUIFPanel& source) : CUIFWidget(source)
{
    setModel(source.m_model.get());
    // The getter creates the source's model if it has none, so source and copy share one model and
    // scroll together.
    setBitmapScrollModel(source.getBitmapScrollModel());
    setScrollModel(source.getScrollModel());
}

CUIFPanel::~CUIFPanel()
{
    // Models are counted and can outlive the panel, so each one must forget it here.
    for (auto* slot : {&m_bitmapScroll, &m_scroll}) {
        if (!slot->isNull()) (*slot)->detach(this);
    }
    if (!m_model.isNull()) m_model->detach(this);
}

QEL_DEFINE_KEPT_PAGED_POOL(CUIFPanel);

std::int32_t CUIFPanel::overhang() const
{
    const PegThing* parent = Parent();
    // A panel 300 high in a client area of 200 overhangs by 100.
    if (!parent || parent->mClient.Height() >= mReal.Height()) return 0;
    return mReal.Height() - parent->mClient.Height();
}

void CUIFPanel::resetScroll()
{
    m_scroll->setMin(0);
    m_scroll->setMax(float(overhang()));
    m_scroll->setValue(0);
}

CUIFValueModel* CUIFPanel::getBitmapScrollModel()
{
    if (m_bitmapScroll.isNull()) {
        m_bitmapScroll = new CUIFDefaultValueModel;
        m_bitmapScroll->attach(this);
    }
    return m_bitmapScroll.get();
}

CUIFValueModel* CUIFPanel::getScrollModel()
{
    // A panel showing a page scrolls the page.
    if (auto* page = dynamic_cast<CUIFHTMLPanel*>(First())) return page->getScrollModel();
    if (m_scroll.isNull()) {
        m_scroll = new CUIFDefaultValueModel;
        // The range is set before attaching, so these first changes don't call back into this
        // panel.
        if (overhang() > 0) resetScroll();
        m_scroll->attach(this);
    }
    return m_scroll.get();
}

void CUIFPanel::updatePosition()
{
    CUIFWidget::updatePosition();
    if (!m_scroll.isNull() && overhang() > 0) resetScroll();
}

void CUIFPanel::onModelChanged()
{
    if (!m_scroll.isNull() && StatusIs(PSF_VISIBLE) && overhang() > 0) {
        const PegThing* parent = Parent();
        // Counted from the panel's own position, not from where it stands now, so shifts don't add
        // up: client top 0, position 10 and value 40 give -30.
        const int top = parent->mClient.wTop + getPosition().y - int(m_scroll->getValue());
        const PegRect target = PegRect::Sized(parent->mClient.wLeft + getPosition().x, top, mReal.Width(), mReal.Height());
        if (target != mReal) Resize(target);
    }
    CUIFWidget::onModelChanged();
}

void CUIFPanel::drawBitmap(PegThing* thing, CUIFBitmapDescriptor* descriptor, IUIFBitmapProvider* provider, const PegRect& area,
                           PegRect* remaining)
{
    if (m_bitmapScroll.isNull()) {
        CUIFWidget::drawBitmap(thing, descriptor, provider, area, remaining);
        return;
    }
    if (!descriptor) return;
    // The descriptor's own picture takes precedence over the provider passed in.
    if (IUIFBitmapProvider* own = descriptor->getBitmap()) provider = own;
    if (!provider) return;
    PegBitmap* bitmap = provider->getBitmap();
    if (!bitmap) {
        provider->drawEmpty(thing);
        return;
    }
    // Keeps the out-of-memory hook from freeing this bitmap while it is being drawn.
    IUIFBitmapProvider::CPin pin(bitmap);
    m_bitmapScroll->setMin(0);
    // A picture 500 high in an area of 200 scrolls from 0 to 300, where its lower edge is reached.
    m_bitmapScroll->setMax(float(bitmap->wHeight - area.Height()));
    const PegRect box = descriptor->getAlignment().place(area, bitmap->wWidth, bitmap->wHeight, remaining);
    const int shift = int(std::trunc(m_bitmapScroll->getValue()));
    thing->Bitmap(PegPoint{box.wLeft, std::int16_t(box.wTop - shift)}, bitmap);
}

}  // namespace UIF
