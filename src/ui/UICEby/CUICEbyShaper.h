// The shaper: lays copies of a design along an outline picked from the shape list of
// "eby_shapes.zip". The user sets the number of copies, the scale of the outline in x and y
// (coupled or not), a rotation of the copies in quarter turns and whether every other copy is
// mirrored, drags the arrangement in the preview, then applies it (the copies become one design
// that replaces the shaped one) or cancels. The preview copies are designs of the combined
// design named "$shaping". At most one shaper lives at a time (getInstance).
//
//     auto* shaper = new CUICEbyShaper(combined, control);   // counted; one reference here
//     shaper->doAction(CUICEbyShaper::kStart);
//     shaper->getCopiesModel()->setValue(5);
//     shaper->doAction(CUICEbyShaper::kApply);
//     shaper->release();
//
// Model units, y upwards. Display thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICEby/CUICEbyViewMapping.h"
#include "ui/UICEby/IUIEbyCallbacks.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

class PegThing;

namespace EXMI {
class IExmMGR;
}
namespace UEPI {
class IDesign;
}
namespace UIF {
class CUIFDefaultValueModel;
class IUIFActionCB;
class IUIFActionPosCB;
class IUIFBitmapProvider;
}

namespace UICEby {

class CUICEbyCombinedDesign;
class CUICEbyControl;

class CUICEbyShaper : public UIF::CUIFPresentationModel, public UIF::CUIFModelCB, public IUIEbyHoopCB {
public:
    class CUIModelShapes;
    class CDrawer;
    class CAction;
    class CActionMoveShape;
    class CModelScale;

    enum EAction : std::int32_t { kStart = 0, kApply = 1, kCancel = 2, kDiscard = 3 };

    struct CPlacement {
        double angle = 0;
        std::uint8_t valid = 0;
        std::uint8_t mirrored = 0;
        std::int32_t number = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    struct CPoint {
        float x = 0;
        float y = 0;
    };

    static constexpr const char* kShapingName = "$shaping";
    static constexpr const char* kArchive = "eby_shapes.zip";
    static constexpr const char* kPattern = "*.exp";
    static constexpr std::int32_t kMaxCopies = 50;
    // The drag offset stops here, as the view's pan does.
    static constexpr std::int32_t kMoveLimit = 30000;
    // Outline points on either side that give a copy its direction.
    static constexpr std::int32_t kAngleReach = 50;

    // A second shaper, or a null design or controller, is a failed check.
    CUICEbyShaper(CUICEbyCombinedDesign* design, CUICEbyControl* controller);
    ~CUICEbyShaper() override;

    static CUICEbyShaper* getInstance();
    // Where the shaper finds the exception manager that watches the memory: the installed
    // one, unless another source is set (null restores it).
    using ExceptionManagerSource = EXMI::IExmMGR* (*)();
    static void setExceptionManagerSource(ExceptionManagerSource source);

    CUIModelShapes* getShapesModel() const { return m_shapes.get(); }
    UIF::CUIFDefaultValueModel* getRotationModel() const { return m_rotation.get(); }
    UIF::CUIFDefaultValueModel* getClosedModel() const { return m_closed.get(); }
    UIF::CUIFDefaultValueModel* getMirrorModel() const { return m_mirror.get(); }
    UIF::CUIFDefaultValueModel* getCopiesModel() const { return m_copies.get(); }
    UIF::CUIFDefaultValueModel* getProportionalModel() const { return m_proportional.get(); }
    UIF::IUIFBitmapProvider* getBitmapProvider() override;

    // New counted objects.
    UIF::IUIFActionCB* createAction(std::int32_t kind);
    CModelScale* createScaleModel(std::int32_t axis);
    UIF::IUIFActionPosCB* createMoveShapeAction();

    void doAction(std::int32_t kind);
    float getScale(std::int32_t axis) const;
    void setScale(std::int32_t axis, float value);
    void moveBy(std::int32_t dx, std::int32_t dy);
    void paint(PegThing* widget);

    // What the arrangement is made of.
    const std::vector<CPlacement>& getPlacements() const { return m_placements; }
    const std::vector<CPoint>& getOutline() const { return m_outline; }
    float getStepLength() const { return m_stepLength; }
    float getOutlineLength() const { return m_outlineLength; }
    float getFitFactor() const { return m_fitFactor; }
    bool isForward() const { return m_forward; }
    UEPI::IDesign* getTarget() const { return m_target; }
    UEPI::IDesign* getShape() const { return m_shape.get(); }
    void getMoveOffset(std::int32_t& x, std::int32_t& y) const
    {
        x = m_moveOffsetX;
        y = m_moveOffsetY;
    }
    // The outline point of an index, wrapped when closed, else held at the ends; (0, 0)
    // outside the list.
    std::pair<std::int16_t, std::int16_t> outlinePointAt(std::int32_t index, bool closed) const;

    void recompute(bool fit);
    void onModelChanged() override;
    void hoopDataChanged() override;

private:
    void loadShape(bool fit);
    void computeStep();
    void computePlacements();
    void setPlacementAngle(CPlacement& placement, std::pair<std::int16_t, std::int16_t> back, std::pair<std::int16_t, std::int16_t> forward) const;
    void createCopies();
    void applyShaping();
    void updateCopiesModel();
    void observeHoop(bool on);
    bool targetIsAll() const;
    std::vector<UEPI::IDesign*> shapingDesigns() const;

    float m_fitFactor = 1.0F;
    CUICEbyViewMapping m_mapping;
    float m_stepLength = 0.0F;
    float m_scaleX = 1.0F;
    float m_scaleY = 1.0F;
    bool m_forward = false;
    float m_outlineLength = 0.0F;
    std::int16_t m_moveOffsetX = 0;
    std::int16_t m_moveOffsetY = 0;
    MMU::CRcPtr<CDrawer> m_drawer;
    std::vector<CPlacement> m_placements;
    std::vector<CPoint> m_outline;
    MMU::CRcPtr<CUICEbyCombinedDesign> m_design;
    MMU::CRcPtr<CUICEbyControl> m_controller;
    MMU::CRcPtr<CUIModelShapes> m_shapes;
    std::unique_ptr<UEPI::IDesign> m_shape;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_rotation;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_closed;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_mirror;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_copies;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_proportional;
    UEPI::IDesign* m_target = nullptr;
};

}  // namespace UICEby
