// The embroidery design engine as the embroidery screens reach it. The engine lies outside
// the system and nothing installs it, so getInstance answers null and its callers take their
// path for a missing engine. Designs, stop layers and threads are the engine's own; only
// their declarations live here.
#pragma once

#include <cstdint>
#include <string>

namespace OXF {
class OMThread;
}

namespace UEPI {

class IDesign;
class IDesignSet;

class IUepMGR {
public:
    virtual ~IUepMGR();

    // Null or a second engine is a failed check.
    static void setInstance(IUepMGR* engine);
    static IUepMGR* getInstance();
    // Deletes the installed engine (nothing when none).
    static void deleteInstance();

    virtual bool handle(std::int32_t) { return false; }
    // The combination of designs being embroidered.
    virtual IDesignSet* getDesignSet() = 0;
    virtual bool open(std::string) { return false; }
    // The stitch budget.
    virtual std::int32_t getMaxStitches() = 0;
    // A new, empty design that the caller owns.
    virtual IDesign* createDesign() = 0;
    // The thread the engine calls back on; null when the caller leaves.
    virtual void setCallbackThread(OXF::OMThread*) {}
};

}  // namespace UEPI
