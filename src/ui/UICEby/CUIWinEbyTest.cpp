/*
 * Shows one embroidery drawer in three widgets of a test page. openIfEnabled makes the single
 * window on demand; its build creates the hoop, design and drawer first and the widgets after
 * them, because the page's model word reaches back through the build context for the drawer. close
 * releases just the page, so the models stay and a later build uses them again. closeOpen deletes
 * the window, whose destructor takes things down in the reverse order.
 */
#include "ui/UICEby/CUIWinEbyTest.h"

#include <optional>

#include "framework/THM/CThreadMgr.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "platform/Registry.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyDrawer.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UICZorva/screens/ScreenContent.h"
#include "ui/UICZorva/screens/ScreenDescription.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICEby {

namespace {

using UICZorva::screens::CBuildContext;
using UICZorva::screens::CRef;

// Allocated by openIfEnabled and deleted by closeOpen. A non-null pointer does not mean that the
// page is up, since close leaves the window in place.
CUIWinEbyTest* s_openEbyTestWindow = nullptr;

UIF::CUIFPresentationModel* makeEbyView(CBuildContext& context, const CRef&)
{
    // build passes the window as the adapter, which is what this cast recovers. With another
    // adapter, or before the drawer exists, the view gets a null model.
    auto* window = dynamic_cast<CUIWinEbyTest*>(context.getAdapter());
    return window != nullptr && window->getDrawer() != nullptr ? window->getDrawer()->getPresentationModel() : nullptr;
}

constexpr std::int32_t kEbyViewReads[] = {CUICEbyDrawer::kGridModeParameter};

const UICZorva::screens::CVocabulary& ebyTestWords()
{
    static const UICZorva::screens::CVocabulary words(&UICZorva::screens::CVocabulary::base(), {{"ebyTestView", "", true, &makeEbyView, nullptr, kEbyViewReads}},
                                                      {});
    return words;
}

// The names are keys: kViewSettings and build look the widgets up by them. The right column ends
// level with the hoop view, as 140 + 122 and 10 + 252 both give 262.
constexpr UICZorva::screens::Node kEbyTestNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=ebyTestPage"},
    {1, "hoop", "panel", 10, 10, 300, 252, "look=ebyTestView model=ebyTestView"},
    {1, "needle", "panel", 320, 10, 150, 120, "look=ebyTestView model=ebyTestView"},
    {1, "turned", "panel", 320, 140, 150, 122, "look=ebyTestView model=ebyTestView"},
};
constexpr UICZorva::screens::Segment kEbyTestSegments[] = {{kEbyTestNodes}};
constexpr UICZorva::screens::LookDef kEbyTestLooks[] = {
    {"ebyTestPage", "s0: frame 1, fill (40,20,60)"},
    {"ebyTestView", "s0: frame 2, fill (50,50,50), line (120,120,120), content (model) at C0/C0"},
};

// Registers the function and not its result, so the description is built on the first call.
const UICZorva::screens::CDescriptionRegistration kEbyTestRegistration(&CUIWinEbyTest::description);

// Style bits and step (the widget's own mode) of each view widget.
struct SViewSetting {
    const char* name;
    std::uint16_t style;
    float step;
};
// One drawer serves all three views, so what sets them apart is the style and step given here.
constexpr SViewSetting kViewSettings[] = {
    {"hoop", CUICEbyDrawer::kStyleHoop | CUICEbyDrawer::kStylePositionMarker, 0},
    {"needle", CUICEbyDrawer::kStyleHoop | CUICEbyDrawer::kStylePositionMarker, 3},
    {"turned", CUICEbyDrawer::kStyleHoop, 7},
};

}  // namespace

const UICZorva::screens::Description& CUIWinEbyTest::description()
{
    static const UICZorva::screens::Description screen{"CUIWinEbyTest", kEbyTestSegments, kEbyTestLooks, {}, &ebyTestWords()};
    return screen;
}

CUIWinEbyTest::CUIWinEbyTest() = default;

CUIWinEbyTest::~CUIWinEbyTest()
{
    // The page goes before the drawer, because its widgets use the drawer's presentation model.
    close();
    m_content.reset();
    if (m_drawer) m_drawer->terminate();
    m_drawer.reset();
    if (m_design != nullptr) {
        // Detached before the release below, so that the design does not keep a hoop that may be
        // gone.
        m_design->setHoop(nullptr);
        m_design->terminate();
    }
    // Null when a hoop model already existed; that one is not this window's to release.
    if (m_hoop != nullptr) m_hoop->release();
}

bool CUIWinEbyTest::isEnabled()
{
    const std::optional<std::uint32_t> value = host::currentUserRegistry().readValue32(kRegistryKey, kRegistryValue);
    return value && *value != 0;
}

void CUIWinEbyTest::openIfEnabled(PegThing* parent)
{
    if (!isEnabled() || parent == nullptr) return;
    if (s_openEbyTestWindow == nullptr) s_openEbyTestWindow = new CUIWinEbyTest;
    // Harmless when the page is already up, as build then returns at once.
    s_openEbyTestWindow->build(parent);
}

void CUIWinEbyTest::closeOpen()
{
    delete s_openEbyTestWindow;
    s_openEbyTestWindow = nullptr;
}

CUIWinEbyTest* CUIWinEbyTest::getOpen() { return s_openEbyTestWindow; }

bool CUIWinEbyTest::isShown() const { return m_content && m_content->getRoot() != nullptr; }

void CUIWinEbyTest::build(PegThing* parent)
{
    if (parent == nullptr || isShown()) return;
    // Runs once per window; after a close or a failed page build the same models are reused.
    if (!m_drawer) {
        CUICEbyModelHoop* hoop = CUICEbyModelHoop::getInstance();
        if (hoop == nullptr) {
            m_hoop = new CUICEbyModelHoop(THM::CThreadMgr::instance().getCurrentWorkingThread());
            m_hoop->create();
            m_hoop->addRef();
            m_hoop->selectHoop(0, true);
            // The needle just above the hoop's lower edge, so that the close-up shows the edge.
            std::int32_t x = 0, y = 0;
            m_hoop->getHoopCentre(x, y);
            // Falls back to the hoop's centre when the position near the edge is refused.
            if (!m_hoop->setPosition(x, 30)) m_hoop->setPosition(x, y);
            hoop = m_hoop;
        }
        m_design = new CUICEbyCombinedDesign;
        m_design->create();
        // Designs need the design engine; without one the combination stays empty.
        if (UEPI::IUepMGR::getInstance() != nullptr) m_design->connect();
        m_design->setHoop(hoop);
        m_drawer = std::make_unique<CUICEbyDrawer>();
        m_drawer->create();
        m_drawer->setDesign(m_design);
        m_drawer->setHoop(hoop);
    }
    if (!m_content) m_content = std::make_unique<UICZorva::screens::CScreenContent>(description());
    if (!m_content->build(parent, this)) return;
    for (const SViewSetting& setting : kViewSettings) {
        if (UIF::CUIFWidget* view = m_content->find(setting.name)) {
            // Or-ed in, so that style bits the widget already has survive.
            view->Style(view->Style() | setting.style);
            view->setStep(setting.step);
        }
    }
    if (UIF::CUIFWidget* view = m_content->find("hoop")) view->addPointerMoveAction(m_drawer->getMoveDesignAction());
    // Info lies below the channel's default level of Warning, so this line stays silent unless the
    // level is lowered.
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinEbyTest: screen built");
}

void CUIWinEbyTest::close()
{
    if (m_content) m_content->release();
}

}  // namespace UICEby
