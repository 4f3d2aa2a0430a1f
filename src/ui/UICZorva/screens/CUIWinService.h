// The window of the service screens, in its least form until issue K10 (the service window
// and its main menu) replaces it: a plain page in its own colour over the service
// sub-application, over the service window adapter through which the screens reach the
// sub-application's models. build puts the page into the display thing once (nothing while it is shown),
// close takes it away; each new page is traced at Info on "UICW6" ("CUIWinService: screen
// built"). Window thread.
#pragma once

#include <cstdint>

#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICZorva/screens/PlainPage.h"

class PegThing;

namespace UICZorva {

class CUISubAppService;

class CUIWinService : public UICSrc::CUICSrcWinService {
public:
    static constexpr std::uint32_t kColor = 0x8C3F2F;

    // The sub-application is not owned; null is a failed check.
    explicit CUIWinService(CUISubAppService* app);

    void build(PegThing* display);
    void close() override;
    bool isShown() const { return m_page.isShown(); }
    CUISubAppService* getSubApp() const { return m_app; }

private:
    CUISubAppService* m_app;
    CPlainPage m_page{kColor, "Service"};
};

}  // namespace UICZorva
