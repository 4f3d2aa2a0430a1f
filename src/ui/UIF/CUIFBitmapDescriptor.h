// The picture of a visual aspect: a placement (centred, not reserving by default), a draw mode
// handed to the provider (0 normal, 1 shadowed, 2 the disabled look, 3 tiled) and one counted
// provider or none.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFAlignment.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {

class CUIFBitmapDescriptor : public IUIFReferenceCounted {
public:
    CUIFBitmapDescriptor() { m_placement.setReserve(false); }

    // Replaces the provider (when it differs) and the placement; the draw mode goes back to 0.
    void setBitmap(IUIFBitmapProvider* provider, const CUIFAlignment& placement);
    // The provider only.
    void setStreamedBitmap(IUIFBitmapProvider* provider) { m_provider = provider; }
    void setDrawMode(std::int32_t mode) { m_drawMode = mode; }
    std::int32_t getDrawMode() const { return m_drawMode; }
    IUIFBitmapProvider* getBitmap() const { return m_provider.get(); }
    CUIFAlignment& getAlignment() { return m_placement; }
    const CUIFAlignment& getAlignment() const { return m_placement; }
    // The provider frees its decoded picture.
    void freeResources();

private:
    CUIFAlignment m_placement;
    std::int32_t m_drawMode = 0;
    MMU::CRcPtr<IUIFBitmapProvider> m_provider;
};

}  // namespace UIF
