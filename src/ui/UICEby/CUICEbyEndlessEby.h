// Endless embroidery: fills the hoop with repeats of the designs in it, in a column, and
// prepares the join between hoopings. The user picks one of nine reference link points on the
// designs' bounding rectangle (0 the default, 1 to 3 at the low edge, 4 left, 5 to 7 at the
// high edge, 8 right), switches arrow markers on at positions, and sets the repeats, the
// spacing and whether the column is scaled to fit; the preview model paints the result, and
// applyFillHoop makes it on the combined design.
//
//     CUICEbyEndlessEby endless(combined, hoop);
//     endless.create();
//     endless.initFillHoop();
//     endless.getRepeatModel()->setValue(3);
//     endless.applyFillHoop();      // two rows of clones "$endless_cloned_design"
//
// Model units, y upwards; extents are CUICEbyExtent, whose minY is what the hoop geometry
// calls the top. Display thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/UEPI/StitchIterators.h"
#include "ui/UICEby/CUICEbyExtent.h"
#include "ui/UICEby/IUIEbyCallbacks.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFModel.h"

class PegThing;

namespace UICI {
class IUIAction;
}
namespace UIF {
class CUIFPresentationModel;
}

namespace UICEby {

class CUICEbyCombinedDesign;
class CUICEbyModelHoop;

class CUICEbyEndlessEby : public IUIEbyDesignCB, public IUIEbyHoopCB, public UICI::IUIThing, public UIF::CUIFModelCB {
public:
    class CValue;
    class CModelFillHoop;
    class CActionInitFillHoop;
    class CActionApplyFillHoop;
    class CActionSelectReferenceLinkPoint;

    static constexpr std::int32_t kPositions = 9;
    static constexpr std::int32_t kMaxRepeats = 80;
    static constexpr const char* kClonedName = "$endless_cloned_design";
    static constexpr const char* kMarkerName = "$endless_marker";
    static constexpr const char* kMarkerBrand = "EndlessMarker";
    // The smallest fit factor: a column that leaves no room is drawn this small, as not fitting.
    static constexpr float kMinFitFactor = 0.01F;

    // Either may be null; both are counted and observed while this lives.
    CUICEbyEndlessEby(CUICEbyCombinedDesign* design, CUICEbyModelHoop* hoop);
    ~CUICEbyEndlessEby() override;

    bool create() override;

    UIF::CUIFPresentationModel* getFillHoopModel();
    CValue* getLinkPointModel(std::int32_t index) const;
    CValue* getMarkerModel(std::int32_t index) const;
    CValue* getSpacingModel() const { return m_spacing.get(); }
    CValue* getRepeatModel() const { return m_repeat.get(); }
    CValue* getFitModel() const { return m_fit.get(); }

    UICI::IUIAction* createInitFillHoopAction();
    UICI::IUIAction* createApplyFillHoopAction();
    UICI::IUIAction* createSelectReferenceLinkPointAction(std::int32_t index);

    void initFillHoop();
    void applyFillHoop();
    void prepareMarkers() {}
    void addMarkers();
    void selectReferenceLinkPoint(std::int32_t index);
    void drawPreview(PegThing* widget);

    // The geometry, for a rectangle of the designs.
    static std::pair<std::int32_t, std::int32_t> getLinkPoint(std::int32_t t, const CUICEbyExtent& r);
    std::pair<std::int32_t, std::int32_t> getOppositeLinkPoint(std::int32_t t, const CUICEbyExtent& r, bool withOffset) const;
    // The ten points of the arrow marker at position t (none for 0 or above 8).
    std::vector<std::pair<std::int32_t, std::int32_t>> markerPoints(std::int32_t t, const CUICEbyExtent& r) const;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> createMarkerStitches(std::int32_t t, const CUICEbyExtent& r) const;
    // The part of a w x h hoop the column may use, for designs of the width given.
    static CUICEbyExtent usableArea(std::int32_t w, std::int32_t h, std::int32_t designWidth,
                                    const std::function<bool(std::int32_t, std::int32_t)>& inside);
    CUICEbyExtent getUsableArea() const;
    // The scale of the column when fitting, above 0; fits is false when it had to be clamped.
    float getFitFactor(bool* fits = nullptr) const;
    // The repeat maximum of a stitch capacity for the stitches given.
    static std::int32_t repeatMaximum(std::int32_t capacity, std::int32_t stitches);

    void designChanged(bool stitchesChanged, std::int32_t kind) override;
    void hoopSelectionChanged() override;
    void onModelChanged() override;

private:
    void hoopSize(std::int32_t& w, std::int32_t& h) const;
    std::int32_t repeats() const;
    std::int32_t spacing() const;
    bool markerOn(std::int32_t t) const;
    CValue* makeValue(std::int32_t value, std::int32_t minimum, std::int32_t maximum);
    void setRepeats(std::int32_t n);
    void notifyPreview();

    MMU::CRcPtr<CValue> m_linkPoints[kPositions];
    MMU::CRcPtr<CValue> m_markers[kPositions];
    MMU::CRcPtr<CModelFillHoop> m_fillHoop;
    MMU::CRcPtr<CUICEbyCombinedDesign> m_design;
    MMU::CRcPtr<CUICEbyModelHoop> m_hoop;
    MMU::CRcPtr<CValue> m_spacing;
    MMU::CRcPtr<CValue> m_repeat;
    MMU::CRcPtr<CValue> m_fit;
};

}  // namespace UICEby
