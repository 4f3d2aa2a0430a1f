// A widget's look in one state: fill and frame colours, the frame style (0 default and 2 a
// one-pixel frame, 1 fill only, 3 two pixels, 4 to 6 button decorations, 7 cut corners,
// 8 ellipse), the state index it belongs to, and four descriptors made on first use: the
// background and content pictures and the label and value texts. Widgets hold their aspects
// and may share them (changing a shared aspect changes every widget that shows it). A copy has
// descriptors of its own that share the source's providers.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFBitmapDescriptor.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/CUIFTextDescriptor.h"

namespace UIF {

class CUIFVisualAspect : public IUIFReferenceCounted {
public:
    explicit CUIFVisualAspect(std::int32_t stateIndex = 0) : m_stateIndex(stateIndex) {}
    CUIFVisualAspect(const CUIFVisualAspect& other);
    CUIFVisualAspect& operator=(const CUIFVisualAspect& other) = delete;

    // Copies the other aspect (a failed check for the aspect itself); draw modes become 0.
    void assign(const CUIFVisualAspect& other);

    CUIFColor& fillColor() { return m_fill; }
    CUIFColor& frameColor() { return m_frame; }
    std::int32_t& frameStyle() { return m_frameStyle; }
    const CUIFColor& fillColor() const { return m_fill; }
    const CUIFColor& frameColor() const { return m_frame; }
    std::int32_t frameStyle() const { return m_frameStyle; }
    void setStateIndex(std::int32_t index) { m_stateIndex = index; }
    std::int32_t getStateIndex() const { return m_stateIndex; }

    CUIFBitmapDescriptor* backBitmap();
    CUIFBitmapDescriptor* contentBitmap();
    CUIFTextDescriptor* labelText();
    CUIFTextDescriptor* valueText();
    CUIFBitmapDescriptor* getBackBitmap() const { return m_back.get(); }
    CUIFBitmapDescriptor* getContentBitmap() const { return m_content.get(); }
    CUIFTextDescriptor* getLabelText() const { return m_label.get(); }
    CUIFTextDescriptor* getValueText() const { return m_value.get(); }
    void setBackBitmap(CUIFBitmapDescriptor* descriptor) { m_back = descriptor; }
    void setContentBitmap(CUIFBitmapDescriptor* descriptor) { m_content = descriptor; }
    void setLabelText(CUIFTextDescriptor* descriptor) { m_label = descriptor; }
    void setValueText(CUIFTextDescriptor* descriptor) { m_value = descriptor; }

    // The pictures free their decoded bitmaps.
    void freeResources();
    bool hasNoFill() const { return !m_fill.isSet(); }
    // Draws nothing of its own: no colour shown, no picture, no text with its own provider and
    // a shown colour.
    bool isEmpty() const;

private:
    CUIFColor m_fill;
    CUIFColor m_frame;
    std::int32_t m_frameStyle = 0;
    std::int32_t m_stateIndex;
    MMU::CRcPtr<CUIFBitmapDescriptor> m_back;
    MMU::CRcPtr<CUIFBitmapDescriptor> m_content;
    MMU::CRcPtr<CUIFTextDescriptor> m_label;
    MMU::CRcPtr<CUIFTextDescriptor> m_value;
};

}  // namespace UIF
