// Three presentation models a sewing screen can bind:
//  - CUICSewModelPositionAtCombiBegin: selected while the sewing position stands at the
//    beginning of the pattern or combination and no sewing run is active (the last CMsgUSSSet);
//    it notifies every CMsgUSSSet and every change of its five parameters outside a run.
//  - CUICSewModelRecommendedPresserFootAlert: active (2) while the installed foot is neither
//    the recommended one nor an allowed alternative, selected (1) for an alternative, with the
//    installed foot's name as its text.
//  - CUICSewModelSecuritySelected: selected while the stitch plate or needle differs from its
//    standard (DEFAULT) one.
// The first two are process-wide single instances made on first request; destroying one
// clears it. Window thread.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICSew/SewModelBinding.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICSew {

class CUICSewModelPositionAtCombiBegin : public UIF::CUIFPresentationModel,
                                         public UIF::CUIFModelCB,
                                         public USSI::CMsgUSSSet::CMsgUSSSetReceiver {
public:
    // The sub-application's parameters; null is a failed check.
    explicit CUICSewModelPositionAtCombiBegin(UICI::CUIParameters* parameters);
    ~CUICSewModelPositionAtCombiBegin() override;
    // The single instance, made with the parameters on the first call.
    static CUICSewModelPositionAtCombiBegin* getInstance(UICI::CUIParameters* parameters);

    bool isSelected() override;
    void onModelChanged() override;
    void receive(const USSI::CMsgUSSSet& message) override;
    bool isRunActive() const { return m_runActive; }

private:
    UICI::CUIParameters* m_parameters;
    bool m_runActive = false;
    CSewAdapterBinding m_patternIndex;
    CSewAdapterBinding m_segmentIndex;
    CSewAdapterBinding m_actionIndex;
    CSewAdapterBinding m_scaleX;
    CSewAdapterBinding m_combinationMode;
};

class CUICSewModelRecommendedPresserFootAlert : public UIF::CUIFPresentationModel,
                                                public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    CUICSewModelRecommendedPresserFootAlert();
    ~CUICSewModelRecommendedPresserFootAlert() override;
    static CUICSewModelRecommendedPresserFootAlert* getInstance();

    bool isActive() override { return m_alertState == 2; }
    bool isSelected() override { return m_alertState == 1; }
    UIF::IUIFTextProvider* getValueTextProvider() override { return m_text.get(); }
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    std::int32_t getAlertState() const { return m_alertState; }
    const char* getFootText() const { return m_footText; }
    // The state and text from the last values of the four parameters.
    void recompute();

private:
    std::int32_t m_alertState = 2;
    char m_footText[52] = {};
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_text;
};

class CUICSewModelSecuritySelected : public UIF::CUIFPresentationModel,
                                     public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    CUICSewModelSecuritySelected();
    ~CUICSewModelSecuritySelected() override;
    bool isSelected() override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;
};

}  // namespace UICSew
