/*
 * Manages the four optional descriptors of a look and copies looks between aspects. The non-const
 * accessors such as backBitmap create a missing descriptor, while the get forms only report what
 * exists. Copying, freeing and the emptiness test use the stored pointers, so they treat a missing
 * descriptor as nothing to show.
 */
#include "ui/UIF/CUIFVisualAspect.h"

#include "framework/TCSI/Assertion.h"

namespace UIF {

namespace {

// The new descriptor is stored in the caller's pointer, which keeps it alive; the returned pointer
// is only borrowed.
template <class Descriptor>
Descriptor* made(MMU::CRcPtr<Descriptor>& descriptor)
{
    if (descriptor.isNull()) descriptor = new Descriptor;
    return descriptor.get();
}

void copyBitmap(MMU::CRcPtr<CUIFBitmapDescriptor>& to, const CUIFBitmapDescriptor* from)
{
    if (!from) {
        to = nullptr;
        return;
    }
    // An existing target descriptor is refilled, not replaced, so another aspect given the same
    // descriptor sees the change.
    made(to)->setBitmap(from->getBitmap(), from->getAlignment());
}

void copyText(MMU::CRcPtr<CUIFTextDescriptor>& to, const CUIFTextDescriptor* from)
{
    if (!from) {
        to = nullptr;
        return;
    }
    made(to)->set(from->getText(), from->getAlignment(), from->textColor(), from->font());
}

// A text that draws on its own: a shown colour and a provider of its own.
bool drawsText(const CUIFTextDescriptor* text)
{
    return text && text->textColor().isSet() && text->getText();
}

}  // namespace

// The descriptors start null, so assign makes fresh ones and the copy shares only the providers.
CUIFVisualAspect::CUIFVisualAspect(const CUIFVisualAspect& other) : IUIFReferenceCounted(other), m_stateIndex(0)
{
    assign(other);
}

void CUIFVisualAspect::assign(const CUIFVisualAspect& other)
{
    QEL_ASSERT(&other != this);
    m_stateIndex = other.m_stateIndex;
    m_frameStyle = other.m_frameStyle;
    m_fill = other.m_fill;
    m_frame = other.m_frame;
    copyBitmap(m_back, other.m_back.get());
    copyBitmap(m_content, other.m_content.get());
    copyText(m_label, other.m_label.get());
    copyText(m_value, other.m_value.get());
}

CUIFBitmapDescriptor* CUIFVisualAspect::backBitmap()
{
    return made(m_back);
}

CUIFBitmapDescriptor* CUIFVisualAspect::contentBitmap()
{
    return made(m_content);
}

CUIFTextDescriptor* CUIFVisualAspect::labelText()
{
    return made(m_label);
}

CUIFTextDescriptor* CUIFVisualAspect::valueText()
{
    return made(m_value);
}

void CUIFVisualAspect::freeResources()
{
    // Testing the member, not calling backBitmap, avoids creating a descriptor just to free it.
    if (!m_back.isNull()) m_back->freeResources();
    if (!m_content.isNull()) m_content->freeResources();
}

bool CUIFVisualAspect::isEmpty() const
{
    if (m_fill.isSet() || m_frame.isSet()) return false;
    // A descriptor without a provider still counts as empty, so merely calling backBitmap does not
    // change the answer.
    if ((!m_back.isNull() && m_back->getBitmap()) || (!m_content.isNull() && m_content->getBitmap())) return false;
    return !drawsText(m_label.get()) && !drawsText(m_value.get());
}

}  // namespace UIF
