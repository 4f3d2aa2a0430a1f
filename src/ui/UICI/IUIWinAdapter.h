// The base of the window adapters, which stand between a UI application and one of its windows
// (dialogs, popups, message boxes): it owns the window's close action and, made on first use,
// the parameter set its widgets bind to. It also offers screen builders a presentation model
// that shows developer widgets only while parameter 259 (QEL_WELCOME_TEXT) holds "DEBUG", and
// the two slots through which the clock popup and the clock service find each other.
//
// Window thread only; widgets that hold the close action go before the adapter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFActionCB.h"

namespace UIF {
class CUIFValueModel;
}

namespace UICI {

class CUIParameters;
class IUIAction;

class IUIWinAdapter {
public:
    static constexpr std::int32_t kWelcomeTextParameter = 259;

    class CUIActionClose : public UIF::IUIFActionCB {
    public:
        // A failed check without an adapter.
        explicit CUIActionClose(IUIWinAdapter* adapter);
        // Closes the adapter's window; the sending widget is ignored.
        void execute(PegThing* source) override;

    private:
        IUIWinAdapter* m_adapter;
    };

    // Visible exactly while the last announced value of parameter 259 reads as its text (case
    // counts); every announcement of 259 notifies its observers.
    class CUIModelCheatVisible : public UIF::CUIFPresentationModel,
                                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
    public:
        explicit CUIModelCheatVisible(std::string text);
        bool isVisible() override;
        void receive(const PARI::CMsgPARParameterChanged& message) override;

    private:
        std::string m_text;
    };

    IUIWinAdapter();
    virtual ~IUIWinAdapter();
    IUIWinAdapter(const IUIWinAdapter&) = delete;
    IUIWinAdapter& operator=(const IUIWinAdapter&) = delete;

    // Closes the window if it is shown.
    virtual void close() = 0;
    // The value model of the parameter, from the window's parameter set.
    virtual UIF::CUIFValueModel* getParameterCB(std::int32_t id);

    CUIActionClose* getCloseAction() { return m_closeAction.get(); }
    // Made on the first call.
    CUIParameters* getParameters();

    // New models whose first reference the caller takes: "DEBUG", or another text.
    static CUIModelCheatVisible* newDebugVisibleModel();
    static CUIModelCheatVisible* newCheatVisibleModel(const std::string& text);
    // The main application's queryValue (0 without one).
    static std::int32_t queryMainApp();

    // The clock popup's action and the clock service's time model; neither is counted here.
    static IUIAction* getClockAction() { return s_clockAction; }
    static void setClockAction(IUIAction* action) { s_clockAction = action; }
    static UIF::CUIFValueModel* getClockTimer() { return s_clockTimer; }
    static void setClockTimer(UIF::CUIFValueModel* timer) { s_clockTimer = timer; }

private:
    MMU::CRcPtr<CUIActionClose> m_closeAction;
    std::unique_ptr<CUIParameters> m_parameters;
    static inline IUIAction* s_clockAction = nullptr;
    static inline UIF::CUIFValueModel* s_clockTimer = nullptr;
};

}  // namespace UICI
