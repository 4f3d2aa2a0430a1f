// The production-test pages' confirmation buttons and status models.
//
// CUICSrcPTUserConfirmationFactory makes and owns the OK and Cancel buttons of a test that asks
// the user: two presentation models that follow the test's last response (bus "MsgSrcResponse")
// and decide the buttons' visibility, OK only after a pass (3), Cancel unless the test runs or
// steps (1, 2); and two actions that send the answer as CMsgSRCTestUserConfirmed (0 OK,
// 1 Cancelled), only in run mode Service (2) or ProductionTest (4).
//
// CUICSrcModelPTStatusFactory keeps one status model per production test (a sub-mode number),
// updated from bus "MsgPTStatus": visible while enabled, selected when passed (1), active when
// failed (2); its value is the status. A model is made on the first request or message for its
// test and lives until the factory is deinitialised.
//
// Both are reactive UI things on the bus (accepting their kind from their initialisation on)
// that run on the thread their container starts them on, the window thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSrc {

class CUICSrcPTUserConfirmationFactory : public UICI::IUIReactiveAndMsgHandler {
public:
    // The last response code; notifies only on a change.
    class CConfirmationModel : public UIF::CUIFPresentationModel {
    public:
        void setState(std::int32_t state);
        std::int32_t getState() const { return m_state; }

    private:
        std::int32_t m_state = 0;
    };
    class CUICSrcModelPTUserOKConfirmation : public CConfirmationModel {
    public:
        bool isVisible() override { return getState() == SRCI::CMsgSRCTestResponse::ePassed; }
    };
    class CUICSrcModelPTUserCancelConfirmation : public CConfirmationModel {
    public:
        bool isVisible() override
        {
            return getState() != SRCI::CMsgSRCTestResponse::eRunning && getState() != SRCI::CMsgSRCTestResponse::eStepping;
        }
    };

    // Sends its confirmation in run modes 2 and 4, whatever value it is run with.
    template <std::int32_t Confirmation>
    class TConfirmationAction : public UICI::IUIAction, public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedSender {
    public:
        using IUIAction::execute;
        void execute(float value) override;
    };
    using CUICSrcActionPTUserOKConfirmation = TConfirmationAction<SRCI::CMsgSRCTestUserConfirmed::eOK>;
    using CUICSrcActionPTUserCancelConfirmation = TConfirmationAction<SRCI::CMsgSRCTestUserConfirmed::eCancelled>;

    explicit CUICSrcPTUserConfirmationFactory(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread) {}

    std::string getName() const override { return "CUICSrcPTUserConfirmationFactory"; }
    // Makes the OK and Cancel models, then the OK and Cancel actions.
    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr) override {}
    // Lets the four go.
    void onTerminate() override;
    void onMsgSrcResponse(const MSBI::CMsgSrcResponse& message) override;
    // Both models back to 0.
    void reset();

    // Null before create; no reference is added.
    CUICSrcActionPTUserCancelConfirmation* getActionCancel() const { return m_cancelAction.get(); }
    CUICSrcActionPTUserOKConfirmation* getActionOK() const { return m_okAction.get(); }
    CUICSrcModelPTUserCancelConfirmation* getModelCancel() const { return m_cancelModel.get(); }
    CUICSrcModelPTUserOKConfirmation* getModelOK() const { return m_okModel.get(); }

private:
    MMU::CRcPtr<CUICSrcActionPTUserCancelConfirmation> m_cancelAction;
    MMU::CRcPtr<CUICSrcActionPTUserOKConfirmation> m_okAction;
    MMU::CRcPtr<CUICSrcModelPTUserCancelConfirmation> m_cancelModel;
    MMU::CRcPtr<CUICSrcModelPTUserOKConfirmation> m_okModel;
};

class CUICSrcModelPTStatusFactory : public UICI::IUIReactiveAndMsgHandler {
public:
    class CUICSrcModelPTStatus : public UIF::CUIFValueModel {
    public:
        explicit CUICSrcModelPTStatus(std::int32_t test, bool enabled = false, std::int32_t status = 0)
            : m_enabled(enabled), m_status(status), m_test(test)
        {
        }
        // Stores both and notifies when either differs.
        void set(bool enabled, std::int32_t status);

        float getValue() override { return float(m_status); }
        float getNumericValue() override { return getValue(); }
        bool isActive() override { return m_status == kFailed; }
        bool isSelected() override { return m_status == kPassed; }
        bool isVisible() override { return m_enabled; }
        std::int32_t getTest() const { return m_test; }

    private:
        static constexpr std::int32_t kPassed = 1;
        static constexpr std::int32_t kFailed = 2;

        bool m_enabled;
        std::int32_t m_status;
        std::int32_t m_test;
    };

    explicit CUICSrcModelPTStatusFactory(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread) {}

    std::string getName() const override { return "CUICSrcModelPTStatusFactory"; }
    // The test's model, made (not enabled, status 0) when there is none; no reference added.
    CUICSrcModelPTStatus* getModel(std::int32_t test);
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    // Lets every model go.
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onTerminate() override { m_models.clear(); }
    void onMsgPTStatus(const MSBI::CMsgPTStatus& message) override;

private:
    std::map<std::int32_t, MMU::CRcPtr<CUICSrcModelPTStatus>> m_models;
};

}  // namespace UICSrc
