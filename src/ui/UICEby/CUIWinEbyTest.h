// The developer test screen of the embroidery view: one page over the display with the view in
// three widgets (the whole hoop, the needle close-up at the hoop's lower edge, the hoop turned
// a quarter), all bound to one drawer with a hoop model (hoop 0 selected) and an empty
// combined design; designs and the needle marker appear once a design engine is there.
//
// It is opened over the stitch-regulation page only when the registry value "TestScreen"
// under "Software\Halvorn\Qel\UICEby" is not 0 (missing: off). The window owns the drawer, the
// combined design, the hoop model it made (none when one exists already) and the built page.
// Window thread.
#pragma once

#include <memory>

#include "ui/UICI/IUIWinAdapter.h"

class PegThing;

namespace UICZorva::screens {
class CScreenContent;
struct Description;
}  // namespace UICZorva::screens

namespace UICEby {

class CUICEbyCombinedDesign;
class CUICEbyDrawer;
class CUICEbyModelHoop;

class CUIWinEbyTest : public UICI::IUIWinAdapter {
public:
    static constexpr const char* kRegistryKey = "Software\\Halvorn\\Qel\\UICEby";
    static constexpr const char* kRegistryValue = "TestScreen";

    CUIWinEbyTest();
    ~CUIWinEbyTest() override;

    static bool isEnabled();
    // With the setting on, the one test window is made and built into the parent.
    static void openIfEnabled(PegThing* parent);
    static void closeOpen();
    static CUIWinEbyTest* getOpen();
    static const UICZorva::screens::Description& description();

    void build(PegThing* parent);
    void close() override;
    bool isShown() const;

    CUICEbyDrawer* getDrawer() const { return m_drawer.get(); }

private:
    std::unique_ptr<CUICEbyDrawer> m_drawer;
    CUICEbyCombinedDesign* m_design = nullptr;
    CUICEbyModelHoop* m_hoop = nullptr;
    std::unique_ptr<UICZorva::screens::CScreenContent> m_content;
};

}  // namespace UICEby
