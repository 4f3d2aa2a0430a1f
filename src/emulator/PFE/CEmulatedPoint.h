// The kit of the emulated I/O points: an expression half (an output expression for points the
// machine reads, an input expression for points it writes) joined with the point interfaces of
// its kind and an identity (CIOPoint.h). The kit answers the point operations every emulated
// point shares: startup, enable and disable do nothing and succeed, the description is empty
// (the attribute is only kept), the range is the identity's. In resolve the identity reads its
// attributes before the expression half; in the first point pass the point registers itself,
// then its nested expressions.
#pragma once

#include "emulator/PFE/CIOPoint.h"
#include "io/IOPI/IIOPoint.h"

namespace PFE {

template <class Half, class Identity, class... Kinds>
class TEmulatedPoint : public Half, public Kinds... {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }

    void resolve() override
    {
        m_identity.initFromExpression(*this);
        Half::resolve();
    }
    void registerPoints() override
    {
        m_identity.registerIOPoint(*this, static_cast<IOPI::IIOPoint*>(this));
        Half::registerPoints();
    }

    const Identity& getIdentity() const { return m_identity; }

protected:
    Identity m_identity;
};

// A point with a value range.
template <class Half, class... Kinds>
class TNumericPoint : public TEmulatedPoint<Half, CNumericIOPoint, Kinds...> {
public:
    std::int32_t getRangeMax() override { return static_cast<std::int32_t>(this->m_identity.getRangeMax()); }
    std::int32_t getRangeMin() override { return static_cast<std::int32_t>(this->m_identity.getRangeMin()); }
};

}  // namespace PFE
