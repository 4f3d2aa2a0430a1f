/*
 * Swaps a picture together with its placement and draw mode, and passes freeing on to the
 * provider.
 */
#include "ui/UIF/CUIFBitmapDescriptor.h"

namespace UIF {

void CUIFBitmapDescriptor::setBitmap(IUIFBitmapProvider* provider, const CUIFAlignment& placement)
{
    m_provider = provider;
    m_placement = placement;
    m_drawMode = 0;
}

void CUIFBitmapDescriptor::freeResources()
{
    if (!m_provider.isNull()) m_provider->freeResources();
}

}  // namespace UIF
