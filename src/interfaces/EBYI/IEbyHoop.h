// The hoop positions of the embroidery module, as the embroidery script commands read them.
// The module side installs the one implementation; nothing in this system does, so
// getInstance answers null and the commands take their no-hoop paths. The numbers in the
// names are the CmdId values of CCmdEBYGetHoopPosition.
#pragma once

#include <cstdint>

namespace EBYI {

class IEbyHoop {
public:
    virtual ~IEbyHoop();

    // Null or a second implementation is a failed check.
    static void setInstance(IEbyHoop* hoop);
    static IEbyHoop* getInstance();
    // Deletes the installed implementation (nothing when none).
    static void deleteInstance();

    virtual std::int32_t getPosition5X() = 0;
    virtual std::int32_t getPosition5Y() = 0;
    virtual std::int32_t getPosition1X() = 0;
    virtual std::int32_t getPosition1Y() = 0;
    virtual std::int32_t getPosition2X() = 0;
    virtual std::int32_t getPosition2Y() = 0;
    virtual std::int32_t getPosition4X() = 0;
    virtual std::int32_t getPosition4Y() = 0;
    virtual bool arePositionsAvailable() = 0;
    virtual std::int32_t getPosition6X() { return 0; }
    virtual std::int32_t getPosition6Y() { return 0; }
    virtual std::int32_t getCurrentX() = 0;
    virtual std::int32_t getCurrentY() = 0;
};

}  // namespace EBYI
