// The design engine's own objects, as the embroidery screens and the stick import use them:
// a design, the combination of designs being embroidered (itself a design), its stop layers
// (one thread colour each), their threads, and the counted iterators over designs and stop
// layers. The engine lies outside the system and implements them; nothing here does.
//
// The operations keep the engine's slot order. Slots that no caller uses keep their place as
// reservedN, where N is the slot; those that only the combination answers sit in the design
// already and answer nothing there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/UEPI/StitchIterators.h"

namespace FSAI {
class IReader;
class IWriter;
}
namespace HGD {
class CRect;
struct CScale;
}
namespace PARI {
class CParameter;
class IParameterSet;
}
namespace PCC {
class CCatalogNode;
}
namespace SERI {
class IInputStreamer;
class IOutputStreamer;
}
namespace UICEby {
class CUICEbyAffineTransform;
}

namespace UEPI {

class IDesignIterator;
class IStopLayer;
class IStopLayerIterator;
class IUepProgressCB;

// Orders the stitches of a combination for the module.
class IStitchOptimizer {
public:
    virtual ~IStitchOptimizer();
    // The next stitch as a step (x, y) and its kind; the fourth argument is true for an
    // embroidery layer. False when this was the last one.
    virtual bool next(std::int8_t& x, std::int8_t& y, std::int32_t& kind, bool embroidery) = 0;
    // Starts over the stitches.
    virtual void start(CIteratorAccess<IStitchIterator*> stitches) = 0;
};

// A running recalculation of the stitches.
class IRecalculation {
public:
    virtual ~IRecalculation();
    virtual void cancel() = 0;
};

// The settings of a design that has them (a lettering design).
class IDesignSettings {
public:
    virtual ~IDesignSettings();
    virtual void reserved1() {}
    virtual void setFloat(std::int32_t id, float value) = 0;
    virtual void setInteger(std::int32_t value) = 0;
    // The lettering text.
    virtual void setText(const std::string& text) = 0;
};

class IDesign {
public:
    using CParameterPtr = MMU::CRcPtr<PARI::CParameter>;

    virtual ~IDesign();
    // Empties the design before it is filled again.
    virtual void clear() = 0;
    // The bounding rectangle; callers pass 1 as flag.
    virtual void getBoundingRect(HGD::CRect& rect, std::int32_t flag) = 0;
    // The stitches in stitching order; on the combination, those of every design.
    virtual void getStitches(CIteratorAccess<IStitchIterator*>& stitches) = 0;
    // Takes the stitch-length record (length in mm, enabled, factor, a fourth value).
    virtual void setStitchLength(HGD::CScale record) = 0;
    // The design's number within the combination for the value given (0 normally); the
    // number that clone, remove and join take.
    virtual std::int32_t getId(std::int32_t value) = 0;
    // Empty when the design has no name.
    virtual std::string getName() = 0;
    virtual void reserved7() {}
    // The design's settings, or null when it has none.
    virtual IDesignSettings* getSettings() = 0;
    // The stop layers in stitching order; on the combination, those of every design, and
    // stitch indices count across them in this order.
    virtual void getStopLayers(CIteratorAccess<IStopLayerIterator*>& layers) = 0;
    // Combination: a value whose low byte tells whether the stitches must be recalculated.
    virtual std::int32_t getState() { return 0; }
    // Combination: starts recalculating the stitches, telling the progress; the job, or null.
    virtual IRecalculation* recalculate(IUepProgressCB*) { return nullptr; }
    // Combination: joins every design into one; callers pass 1. True when done.
    virtual bool joinAll(std::int32_t) { return false; }
    // Called on each design whose first stop layer is a tool layer (paint, punch, stone).
    virtual void prepareToolLayer() = 0;
    virtual void setName(const std::string& name) = 0;
    // Maps every stitch of the design through the transform.
    virtual void applyTransform(const UICEby::CUICEbyAffineTransform& transform) = 0;
    // Adds the stitches (callers pass -1 as value); on the combination, answers the new
    // design that holds them.
    virtual IDesign* addStitches(CIteratorAccess<IStitchIterator*> stitches, std::int32_t value) = 0;
    // Combination: adds a copy of the design with that number; the copy, or null.
    virtual IDesign* cloneDesign(std::int32_t) { return nullptr; }
    // Combination: removes (and deletes) the design with that number.
    virtual void removeDesign(std::int32_t) {}
    // The counted parameter that is stored with the design's pattern and preview.
    virtual void getParameter(CParameterPtr& parameter) = 0;
    virtual void reserved20() {}
    // Combination: every design.
    virtual void getDesigns(CIteratorAccess<IDesignIterator*>&) {}
    // Combination: the design with that index, or null.
    virtual IDesign* getDesign(std::uint16_t) { return nullptr; }
    // Combination: an optimiser of the stitch order for a level and a minimum distance, owned
    // by the caller; null when there is none.
    virtual IStitchOptimizer* createOptimizer(std::int32_t, float) { return nullptr; }
    // Combination: the stop layer with that index counted across every design, or null.
    virtual IStopLayer* getStopLayer(std::uint16_t) { return nullptr; }
    // Combination: restores a design from an opened object input and a parameter set.
    virtual IDesign* restoreDesign(SERI::IInputStreamer&, PARI::IParameterSet&) { return nullptr; }
    // Loads a design file with its catalogue node (or null); the loaded design, or null on
    // failure.
    virtual IDesign* load(FSAI::IReader& reader, const PCC::CCatalogNode* node, std::int32_t flag) = 0;
    // Replaces the design's stitches with a design read from an opened object input (a shape
    // file); false when the input does not hold one.
    virtual bool read(SERI::IInputStreamer&) { return false; }
    // Writes the design as a design file to an opened object output; false when it cannot.
    virtual bool write(SERI::IOutputStreamer&) { return false; }
};

// The combination of designs: every design operation, over all of them.
class IDesignSet : public IDesign {
public:
    ~IDesignSet() override;
    virtual void reserved27() {}
    // Loads a lettering file like load; the loaded design, whose settings take its text.
    virtual IDesign* loadLettering(FSAI::IReader& reader, const PCC::CCatalogNode* node, std::int32_t flag) = 0;
    // Joins two designs by the number that the first gives for the second's (getId); true
    // when done.
    virtual bool joinDesigns(std::int32_t number) = 0;
    // Writes the combination as SVG to the open file, with the hoop outline given.
    virtual void exportSvg(FSAI::IWriter&, CIteratorAccess<IStitchIterator*>) {}
    // Writes every design to an opened object output, for restoreDesign to read back.
    virtual void writeDesigns(SERI::IOutputStreamer&) {}
};

class IStopLayerThread {
public:
    virtual ~IStopLayerThread();
    virtual std::uint8_t getBlue() = 0;
    virtual std::uint8_t getGreen() = 0;
    virtual std::uint8_t getRed() = 0;
    virtual std::string getBrand() = 0;
    virtual std::string getCode() = 0;
    // Holds markers such as "<paint", "<punch", "<stone" or "SS10".
    virtual std::string getDescription() = 0;
    virtual void setBlue(std::uint8_t value) = 0;
    virtual void setGreen(std::uint8_t value) = 0;
    virtual void setRed(std::uint8_t value) = 0;
    virtual void setBrand(const std::string& brand) = 0;
    virtual void setCode(const std::string& code) = 0;
};

class IStopLayer {
public:
    virtual ~IStopLayer();
    virtual void reserved1() {}
    virtual void getBoundingRect(HGD::CRect& rect, std::int32_t flag) = 0;
    virtual void getStitches(CIteratorAccess<IStitchIterator*>& stitches) = 0;
    virtual IStopLayerThread* getThread() = 0;
};

class IDesignIterator : public IRCIterator {
public:
    virtual void reserved3() {}
    // The next design; null at the end.
    virtual IDesign* next() = 0;
};

class IStopLayerIterator : public IRCIterator {
public:
    // Whether the stop layers may be combined, asked with an empty list and true.
    virtual bool agrees(std::vector<std::int32_t>& items, bool value) = 0;
    // The next stop layer; null at the end.
    virtual IStopLayer* next() = 0;
    // The first stop layer, or null.
    virtual IStopLayer* getFirst() = 0;
};

}  // namespace UEPI
