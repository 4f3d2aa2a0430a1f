// The service window: the service screens (ServiceScreen.h) over the service sub-application,
// over the service window adapter through which the screens reach the sub-application's
// models. build makes the whole widget tree once and adds it to the layer of the pages (a
// later call while it is shown does nothing); release destroys it through the kit, so the hide
// actions of its shown widgets run (the root gives virtual function 46 back); close is release.
// Each new screen is traced at Info on "UICW6" ("CUIWinService: screen built"). Window thread.
#pragma once

#include <cstdint>

#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICZorva/screens/ScreenContent.h"

class PegThing;

namespace UIF {
class IUIFActionCB;
}

namespace UICZorva {

class CUISubAppService;

class CUIWinService : public UICSrc::CUICSrcWinService {
public:
    // The colour of the root panel, in the corner of every page that does not cover it.
    static constexpr std::uint32_t kColor = 0xC0C0C0;

    // The sub-application is not owned; null is a failed check.
    explicit CUIWinService(CUISubAppService* app);

    void build(PegThing* display);
    void release();
    void close() override;
    bool isShown() const { return m_content.getRoot() != nullptr; }
    CUISubAppService* getSubApp() const { return m_app; }
    // The sub-application's touch calibration as an action, or null when it has none.
    UIF::IUIFActionCB* getCalibrateTouchAction() const;
    // The built screen (empty while none is shown).
    const screens::CBuiltScreen& getScreen() const { return m_content.getBuilt(); }

private:
    CUISubAppService* m_app;
    screens::CScreenContent m_content;
};

}  // namespace UICZorva
