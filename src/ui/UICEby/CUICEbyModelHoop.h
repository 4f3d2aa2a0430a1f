// The display side's model of the embroidery hoop: the hoop the module reports as attached,
// the hoop the user works with (selected), free arm, sensors and position, the geometry of the
// selected hoop from the hoop data, and the orders to detect and move the hoop. It is a value
// model whose value is the selected hoop number 0 to 5, and tells its IUIEbyHoopCB observers of
// every change. At most one exists (getInstance); nothing in the program creates it.
//
// It is also a reactive UI object and bus handler ("CUICEbyModelHoop", no bus kind of its own)
// with the plain life cycle: it confirms initialise and deinitialise at once, and works in every
// state. Made with new on its thread; when its last reference goes it lets its flag models go
// and ends: at once while its statechart has not started, through its statechart once that is
// uninitialised (the framework deletes it then).
//
// Hoop numbers and their base hoop data ids: 0 → 13 (14 with the free arm), 1 → 5, 2 → 15,
// 3 → 6, 4 → 4, 5 → 10; the foot class adds 100 (class 1), 200 (classes 2 and 3) or 300
// (class 4). Without hoop data the default sizes apply (0: 720 x 500, ..., none: 1 x 1).
#pragma once

#include <cstdint>
#include <string>

#include "commands/CCVI/ConditionItemMessages.h"
#include "framework/MMU/CRcPtr.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "interfaces/HGD/CHoop.h"
#include "interfaces/UEPI/StitchIterators.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICEby/IUIEbyCallbacks.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

class PegThing;

namespace UICEby {

class CUICEbyViewTransform;

// (free arm, foot class, hoop number) of a module hoop type; number -1 for no hoop in the table.
struct SHoopKind {
    bool freeArm;
    std::int32_t footClass;
    std::int32_t number;
};
SHoopKind hoopKindOf(std::int32_t hoopType);
// The hoop data id of a hoop number 0 to 5 in a foot-class variant; 0 for another number.
std::uint16_t hoopDataIdOf(std::int32_t number, bool freeArm, std::int32_t footClass);

class CUICEbyModelHoop : public UIF::CUIFValueModel,
                         public UICI::IUIReactiveAndMsgHandler,
                         public EBYI::CMsgEBYHoopStatus::CMsgEBYHoopStatusReceiver,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                         public EBYI::CMsgEBYMoveHoopToPosition::CMsgEBYMoveHoopToPositionSender,
                         public EBYI::CMsgEBYMoveToDefinedPosition::CMsgEBYMoveToDefinedPositionSender,
                         public EBYI::CMsgEBYDetectHoop::CMsgEBYDetectHoopSender,
                         public CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedSender {
public:
    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;

    static constexpr std::int32_t kPresserFootNameParameter = 350;
    static constexpr std::int32_t kParkPosition = 4;
    static constexpr std::int32_t kValidEbyStitchPos = 4;

    // Where the model takes hoop data from (HGD::CHoop::getHoop unless replaced).
    using HoopLoader = MMU::CRcPtr<HGD::CHoop> (*)(std::uint16_t hoopId);
    static void setHoopLoader(HoopLoader loader);

    // A presentation model whose selected flag is one of the owner's flags.
    class CModelFlag : public UIF::CUIFPresentationModel {
    public:
        using Reader = bool (CUICEbyModelHoop::*)() const;
        CModelFlag(CUICEbyModelHoop* owner, Reader reader);
        bool isSelected() override { return (m_owner->*m_reader)(); }

    private:
        CUICEbyModelHoop* m_owner;
        Reader m_reader;
    };

    // Selected while the attached hoop is one of up to four numbers (-1 for none).
    class CModelAttachedHoopDoesMatch : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
    public:
        CModelAttachedHoopDoesMatch(CUICEbyModelHoop* hoop, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
        ~CModelAttachedHoopDoesMatch() override;
        bool isSelected() override;
        float getValue() override { return isSelected() ? 1.0F : 0.0F; }
        float getMin() override { return 0.0F; }
        float getMax() override { return 1.0F; }
        void onModelChanged() override { notifyAll(); }

    private:
        CUICEbyModelHoop* m_hoop;
        bool m_matches[6] = {};
    };

    // On the thread that will serve it (null: the framework main thread), built there; a second
    // instance is a failed check.
    explicit CUICEbyModelHoop(OXF::OMThread* thread = nullptr);
    ~CUICEbyModelHoop() override;
    CUICEbyModelHoop(const CUICEbyModelHoop&) = delete;
    CUICEbyModelHoop& operator=(const CUICEbyModelHoop&) = delete;

    static CUICEbyModelHoop* getInstance();

    // Value model: the selected hoop number.
    float getMax() override { return 5.0F; }
    float getMin() override { return 0.0F; }
    float getValue() override { return static_cast<float>(m_selectedHoop); }
    void setValue(float value) override { selectHoop(static_cast<std::int32_t>(value), false); }
    bool isActive() override { return !isHoopAttached(); }
    bool isSelected() override { return attachedHoopMatches(); }

    // Thing: create makes the three flag models; terminate gives one reference back.
    bool create() override;
    std::string getName() const override { return "CUICEbyModelHoop"; }
    // Reactive: both steps are confirmed at once; start and terminate do nothing.
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onStart() override {}
    void onTerminate() override {}

    UIF::CUIFPresentationModel* getModelFreeArmAttached() const { return m_freeArmModel.get(); }
    UIF::CUIFPresentationModel* getModelXSensorDetected() const { return m_xSensorModel.get(); }
    UIF::CUIFPresentationModel* getModelYSensorDetected() const { return m_ySensorModel.get(); }
    CModelAttachedHoopDoesMatch* createModelAttachedHoopDoesMatch(std::int32_t a, std::int32_t b = -1, std::int32_t c = -1,
                                                                  std::int32_t d = -1);

    void addHoopCB(IUIEbyHoopCB* callback) { m_callbacks.add(callback); }
    void removeHoopCB(IUIEbyHoopCB* callback) { m_callbacks.remove(callback); }

    std::int32_t getAttachedHoop() const { return m_attachedHoop; }
    std::int32_t getSelectedHoop() const { return m_selectedHoop; }
    bool isHoopAttached() const { return m_attachedHoop != -1; }
    bool hasHoop() const { return m_selectedHoop != -1; }
    bool attachedHoopMatches() const { return isHoopAttached() && m_attachedHoop == m_selectedHoop; }
    bool isFreeArmAttached() const { return m_freeArm; }
    bool isXSensorOk() const { return m_xSensorOk; }
    bool isYSensorOk() const { return m_ySensorOk; }
    bool isManualSelection() const { return m_manualSelection; }
    std::int32_t getFootClass() const { return m_footClass; }
    // The hoop data id asked for at the last selection (0 before any); the data may be missing.
    std::uint16_t getHoopDataId() const { return m_hoopDataId; }
    const MMU::CRcPtr<HGD::CHoop>& getHoopData() const { return m_hoopData; }

    void getHoopInfo(std::int32_t number, std::int32_t& width, std::int32_t& height) const;
    void getHoopSize(std::int32_t& width, std::int32_t& height) const { getHoopInfo(m_attachedHoop, width, height); }
    void getSelectedHoopSize(std::int32_t& width, std::int32_t& height) const;
    void getHoopCentre(std::int32_t& x, std::int32_t& y) const;
    bool isInsideHoop(std::int32_t x, std::int32_t y) const;

    void getPosition(std::int32_t& x, std::int32_t& y) const
    {
        x = m_positionX;
        y = m_positionY;
    }
    bool setPosition(std::int32_t x, std::int32_t y);
    bool moveTo(std::int32_t x, std::int32_t y);
    void savePosition();
    void returnToSavedPosition(bool move);
    void moveToParkPosition();
    void detectHoop();
    bool selectHoop(std::int32_t number, bool force);
    void reset();

    void receiveHoopStatus(const EBYI::CMsgEBYHoopStatus& status);
    // The foot class of the presser-foot name, then the selected hoop again in that variant.
    void receivePresserFootName(const std::string& name);

    // Drawing on a kit thing through the view (a null thing is a failed check).
    void drawOutline(PegThing* thing, const CUICEbyViewTransform& view, std::int32_t mode) const;
    void drawGrid(PegThing* thing, const CUICEbyViewTransform& view) const;
    void drawCrossHair(PegThing* thing, const CUICEbyViewTransform& view) const;
    void drawPositionMark(PegThing* thing, const CUICEbyViewTransform& view) const;
    // A stitch path just inside the hoop outline; empty without a selected hoop or hoop data.
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> createOutlineIterator(std::int32_t minimumDistance) const;

protected:
    // The last reference went: the flag models go, then the model ends.
    void deleteSelf() override;
    void terminateThing() override;

private:
    static const UICI::CUIReactiveRows& chartRows();

    // Entering uninitialized: the end that came too early follows now.
    void endWhenPending();
    void receive(const EBYI::CMsgEBYHoopStatus& status) override { receiveHoopStatus(status); }
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void notifyHoopCBs(IUIEbyHoopCB::EOperation operation);
    void updateSensors(const EBYI::CMsgEBYHoopStatus& status);

    MMU::CRcPtr<HGD::CHoop> m_hoopData;
    std::uint16_t m_hoopDataId = 0;
    bool m_freeArm = false;
    std::int32_t m_attachedHoop = -1;
    std::int32_t m_footClass = 0;
    std::int32_t m_selectedHoop = -1;
    bool m_manualSelection = false;
    std::int32_t m_positionX = 0;
    std::int32_t m_savedX = 0;
    bool m_xSensorOk = false;
    std::int32_t m_positionY = 0;
    std::int32_t m_savedY = 0;
    bool m_ySensorOk = false;
    MMU::CRcPtr<CModelFlag> m_freeArmModel;
    MMU::CRcPtr<CModelFlag> m_xSensorModel;
    MMU::CRcPtr<CModelFlag> m_ySensorModel;
    CUICEbyObserverList<IUIEbyHoopCB> m_callbacks;
    // Its last reference went before its statechart was uninitialised.
    bool m_endPending = false;
};

}  // namespace UICEby
