// The touch calibration of the setup and service screens: a UI action with a statechart that
// covers the display with a calibration window, shows a cross at three points (upper left,
// right at half height, bottom at half width), tells the touch control which point is shown and
// waits for it to report each point and then the whole calibration. A failed point is shown
// again; a failed calibration shows "Calibration failed!" (in a handler of its own, after the
// step that ended the calibration). Without a pointing-device manager the action drives its own
// simulation, which takes every pointer release as a point and succeeds after the third.
// Started by run mode 5, a calibration ends by recording success (273, saved) and asking for
// the initial mode. Its success model is 0 from the start of a calibration and 1 once one has
// succeeded. Window thread.
#pragma once

#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "platform/peg/PegWindow.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICI {
class CUIParameters;
}

namespace UIF {
class CUIFValueModel;
}

namespace UICZorva {

// The thing's terminate, apart from the reactive's of the same name.
class CCalibrateTouchThing : public UICI::IUIBehavior {
public:
    void terminate() override { terminateThing(); }

protected:
    virtual void terminateThing() = 0;
};

class CUIActionCalibrateTouch : public OXF::OMTableReactive<CUIActionCalibrateTouch>,
                                public UICI::IUIAction,
                                public PDCI::ITouchCalibrationCB,
                                public CCalibrateTouchThing,
                                public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                                public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender {
public:
    enum EEvent : std::int16_t {
        evUICTerminate = 6401,
        evUICPerformAction = 6402,
        evUICCalibratePointDone = 6403,
        evUICCalibratePointFailed = 6404,
        evUICCalibrateDone = 6405,
        evUICCalibrateFailed = 6406,
    };
    enum EState { kRoot, kInitialized, kIdle, kCalibrate, kPoint1, kPoint2, kPoint3, kWaitForConfirmation, kStateCount };
    static constexpr std::int32_t kCalibrationDone = 273;

    // The calibration window: a black cross with a square and a stylus at the point.
    class CCalibrateWindow : public PegWindow {
    public:
        explicit CCalibrateWindow(const PegRect& rect);
        void setCross(std::int32_t x, std::int32_t y);
        void Draw() override;
        std::int32_t getCrossX() const { return m_crossX; }
        std::int32_t getCrossY() const { return m_crossY; }

    private:
        std::int32_t m_crossX = -1;
        std::int32_t m_crossY = -1;
    };

    // Every pointer release is a calibrated point; the third completes the calibration.
    class CTouchControlSimulation : public PDCI::ITouchControl,
                                    public PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedReceiver {
    public:
        CTouchControlSimulation();
        void stopCalibration() override {}
        void startCalibration(PDCI::ITouchCalibrationCB* callback) override;
        void setCalibrationPoint(std::int32_t, std::int32_t) override {}
        void receive(const PDCI::CMsgPDCPointingStateChanged& message) override;

    private:
        PDCI::ITouchCalibrationCB* m_callback = nullptr;
        std::int32_t m_pointCount = 0;
    };

    using OXF::OMReactive::operator new;
    using OXF::OMReactive::operator delete;

    explicit CUIActionCalibrateTouch(OXF::OMThread* thread = nullptr);
    ~CUIActionCalibrateTouch() override;

    // Not owned.
    void setParameters(UICI::CUIParameters* parameters) { m_parameters = parameters; }
    UICI::CUIParameters* getParameters() const { return m_parameters; }
    void setStartedByRunMode() { m_startedByRunMode = true; }
    bool isStartedByRunMode() const { return m_startedByRunMode; }

    using IUIAction::execute;
    void execute(float value) override;
    void deleteSelf() override;

    void onPointDone(bool success) override;
    void onCalibrationDone(bool success) override;

    bool create() override;
    void initialize(UICI::CUIConfirmationTokenPtr token) override;
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    bool connect() override;
    bool startOnThread(OXF::OMThread* thread) override;
    void start() override {}

    using OMTableReactive::isIn;
    CCalibrateWindow* getWindow() const { return m_window; }
    UIF::CUIFValueModel* getSuccessModel() const { return m_success.get(); }
    PDCI::ITouchControl* getTouchControl() const { return m_touchControl; }

protected:
    // Gives back the reference of create.
    void terminateThing() override;

private:
    struct CChart;
    void post(EEvent id);
    void showPoint(std::int32_t x, std::int32_t y);
    void endCalibration(bool ok);
    // The statechart's guard and actions.
    bool hasTouchControl() const { return m_touchControl != nullptr; }
    void beginCalibration();
    void showPoint1() { showPoint(m_point1X, m_point1Y); }
    void showPoint2() { showPoint(m_point2X, m_point2Y); }
    void showPoint3() { showPoint(m_point3X, m_point3Y); }
    void beep();
    void finishCalibration();
    void endSucceeded() { endCalibration(true); }
    void endFailed() { endCalibration(false); }

    bool m_startedByRunMode = false;
    std::int32_t m_point1X = 0, m_point2X = 0, m_point3X = 0, m_point1Y = 0, m_point2Y = 0, m_point3Y = 0;
    std::unique_ptr<CTouchControlSimulation> m_simulation;
    UICI::CUIParameters* m_parameters = nullptr;
    PDCI::ITouchControl* m_touchControl = nullptr;
    CCalibrateWindow* m_window = nullptr;
    MMU::CRcPtr<UIF::CUIFValueModel> m_success;
};

}  // namespace UICZorva
