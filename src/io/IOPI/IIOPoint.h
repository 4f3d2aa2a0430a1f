// The base of every hardware signal a machine package uses: a point is looked up by name,
// cast to its kind, prepared once (startup) and switched on (enable) before use.
#pragma once

#include <string>

namespace IOPI {

class IIOPoint {
public:
    virtual ~IIOPoint();
    virtual bool disable() = 0;
    virtual bool enable() = 0;
    // Empty unless a point describes itself.
    virtual std::string getDescription();
    virtual bool startup() = 0;
};

}  // namespace IOPI
