// The callbacks of the stitch regulation: IKMTFootCB is what every sensor-foot command reports
// to (exactly one report per execution), IModeCB the answer to a mode query of CMode. Every
// operation of IKMTFootCB does nothing unless a client overrides it.
#pragma once

#include <cstdint>

namespace ASL {

class IKMTFootCB {
public:
    virtual ~IKMTFootCB() = default;
    virtual void applicationStarted() {}
    virtual void commandDone() {}
    virtual void commandFailed() {}
    virtual void commandTimeout() {}
    virtual void downloadIsNecessary() {}
    virtual void fabricNotMoved() {}
    virtual void ledIsOn(std::int32_t /*state*/) {}
    // 'a' application, 'p' bootloader, 'c' configuration, 'u' none known, 0 sensors disagree.
    virtual void modeIs(char /*mode*/) {}
    // The flash page size in 16-bit words.
    virtual void pageSizeIs(std::int32_t /*words*/) {}
    virtual void resolutionIs(float /*value*/) {}
    // Increments of sensor 0, then of sensor 1.
    virtual void xyDataIs(std::int32_t /*x0*/, std::int32_t /*y0*/, std::int32_t /*x1*/, std::int32_t /*y1*/) {}
};

class IModeCB {
public:
    virtual ~IModeCB() = default;
    virtual void modeIsChanging() = 0;
    virtual void modeIsStitchRegulator() = 0;
    virtual void modeIsSensorTest() = 0;
};

}  // namespace ASL
