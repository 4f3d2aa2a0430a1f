// The I/O point: a named hardware signal of one kind that a package looks up in the I/O-point
// manager, casts to its kind with that kind's fromIOPoint, prepares with startup, switches on
// with enable and keeps for its lifetime. INumericIOPoint adds the value range of points that
// deliver or accept numbers.
//
// Every kind reaches IIOPoint through a virtual base (directly or through INumericIOPoint), or,
// for the device kinds, as a plain base; so one implementation class can offer several kinds,
// and a cast from the registered IIOPoint to any kind the object offers finds it.
#pragma once

#include <cstdint>
#include <string>

namespace IOPI {

class IIOPoint {
public:
    virtual ~IIOPoint();
    // Switches the point off after use.
    virtual bool disable() = 0;
    // Switches the point on for use; may be called again after disable.
    virtual bool enable() = 0;
    // A human-readable description; empty unless a point says more.
    virtual std::string getDescription();
    // One-time preparation after the look-up, before the first enable.
    virtual bool startup() = 0;
};

class INumericIOPoint : public virtual IIOPoint {
public:
    // The highest value the point can deliver or accept.
    virtual std::int32_t getRangeMax() = 0;
    // The lowest value.
    virtual std::int32_t getRangeMin() = 0;

    // The point as a numeric point, or null for a null point or one without a range.
    static INumericIOPoint* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
