// The two foot-control models of the service screens over the service application's adapter
// of parameter 141 (SRC_FOOT_CONTROL_POSITION): the position model counts only the forward
// range (a negative position shows 0 and no text), the kick-back model is selected while the
// position is negative (the foot control is kicked back). They hold the adapter from their
// initialise step to their deinitialise or terminate step and show nothing outside it. The
// position changes every few milliseconds while the pedal moves; the kick-back model tells its
// observers only when it turns selected or back, so its lamp is not redrawn for each move.
//
// Things of the service application; create takes a reference, terminate gives it back.
// Window thread.
#pragma once

#include <cstdint>

#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICI {
class CUIParamAdapter;
class CUIParameters;
}  // namespace UICI

namespace UICSrc {

// What both models share: the adapter they follow while initialised.
class CFootControlAdapter {
public:
    static constexpr std::int32_t kPositionParameter = 141;

    // A failed check without parameters.
    explicit CFootControlAdapter(UICI::CUIParameters* parameters);
    ~CFootControlAdapter();
    CFootControlAdapter(const CFootControlAdapter&) = delete;
    CFootControlAdapter& operator=(const CFootControlAdapter&) = delete;

    // Takes the adapter once and attaches the observer to it.
    void take(UIF::CUIFModelCB* observer);
    void drop(UIF::CUIFModelCB* observer);
    UICI::CUIParamAdapter* get() const { return m_adapter; }

private:
    UICI::CUIParamAdapter* m_adapter = nullptr;
    UICI::CUIParameters* m_parameters;
};

class CUICSrcModelFootControlKickBack : public UICI::IUIThing, public UIF::CUIFModelCB, public UIF::CUIFPresentationModel {
public:
    explicit CUICSrcModelFootControlKickBack(UICI::CUIParameters* parameters) : m_adapter(parameters) {}
    ~CUICSrcModelFootControlKickBack() override { m_adapter.drop(this); }

    bool create() override;
    void initialize(UICI::CUIConfirmationTokenPtr token) override;
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void terminate() override;
    void onModelChanged() override;
    bool isSelected() override;

private:
    CFootControlAdapter m_adapter;
    // What the observers were told last; unknown after the initialise step.
    int m_toldSelected = -1;
};

class CUICSrcModelFootControlPosition : public UICI::IUIThing, public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    explicit CUICSrcModelFootControlPosition(UICI::CUIParameters* parameters) : m_adapter(parameters) {}
    ~CUICSrcModelFootControlPosition() override { m_adapter.drop(this); }

    bool create() override;
    void initialize(UICI::CUIConfirmationTokenPtr token) override;
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void terminate() override;
    void onModelChanged() override { notifyAll(); }

    float getDefault() override { return 0.0f; }
    float getMax() override;
    float getMin() override { return 0.0f; }
    float getValue() override;
    float getNumericValue() override { return getValue(); }
    UIF::IUIFTextProvider* getValueTextProvider() override;

private:
    CFootControlAdapter m_adapter;
};

}  // namespace UICSrc
