// The developer test screen of the sewing UI's drawings: one page over the display with a
// small built-in pattern shown through the stitch view "EditorView", which follows the sewing
// position (parameter 575); beside it the combination in the sewing view (a touch selects a
// pattern), its counter text, the stitch length and width texts, the presser-foot warning and
// the number of the stitch the sewing control selected. A second page ("Advisor") shows the
// fabric and technique advisor (fabrics, then techniques, then the chosen technique's values and
// its apply key), the presser-foot list and whether the embroidery module may be calibrated
// now; the fabric-too-fast warning lies over both pages.
// The combination shows a built-in two-pattern combination. With the registry value "StandIn"
// also set, the stand-in of the sewing-pattern control (CSewPatternControlStandIn) is made on
// the bus and loaded with that combination (after the sewing control's first pattern, when
// there is a control), and the combination shows what it reports.
//
// A third page ("Editor", reached from the advisor page) holds the stitch editor of the sewing
// window: its drawing in the stitch view "EditorView" worked by touch, its action keys, the
// touch modes, the size of the selection and the number of the current point. Without a
// sewing window the page stays empty.
//
// It is opened over the stitch-regulation page only when the registry value "TestScreen"
// under "Software\Halvorn\Qel\UICSew" is not 0 (missing: off). The window owns the pattern,
// its combination state and the built page. Window thread.
#pragma once

#include <memory>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UICSew/CSewPatternControlStandIn.h"

class PegThing;

namespace UICZorva::screens {
class CScreenContent;
struct Description;
}  // namespace UICZorva::screens

namespace UICSew {

class CSewPositionRecord;
class CUICSewWin;
class CUIStitchEditor;
class CUICSewModelFootList;
class CUICSewModelPresserFootWarning;
class CUICSewStitchSnapshotCombination;
class CUICSewStitchSnapshotPattern;

class CUIWinSewTest : public UICI::IUIWinAdapter {
public:
    static constexpr const char* kRegistryKey = "Software\\Halvorn\\Qel\\UICSew";
    static constexpr const char* kRegistryValue = "TestScreen";
    static constexpr const char* kStandInValue = "StandIn";

    CUIWinSewTest();
    ~CUIWinSewTest() override;

    // Whether the registry asks for the screen.
    static bool isEnabled();
    // With the setting on, the one test window is made and built into the parent; the sewing
    // window, when given, makes the stitch editor.
    static void openIfEnabled(PegThing* parent, CUICSewWin* sewWindow = nullptr);
    // The test window, when one is open, is closed and deleted.
    static void closeOpen();
    static CUIWinSewTest* getOpen();
    static const UICZorva::screens::Description& description();

    // Builds the page into the parent once.
    void build(PegThing* parent, CUICSewWin* sewWindow = nullptr);
    void close() override;
    bool isShown() const;

    CUICSewStitchSnapshotPattern* getPattern() const { return m_pattern.get(); }
    CUICSewStitchSnapshotCombination* getCombination() const { return m_combination; }
    CUICSewModelPresserFootWarning* getFootWarning() const { return m_footWarning; }
    CUICSewModelFootList* getFootList() const { return m_footList; }
    CSewPatternControlStandIn* getStandIn() const { return m_standIn.get(); }
    CUIStitchEditor* getStitchEditor() const { return m_editor.get(); }
    // The built-in combination as an entry of the stand-in.
    static std::string builtInEntry();

private:
    std::unique_ptr<CSewPositionRecord> m_position;
    MMU::CRcPtr<CUICSewStitchSnapshotPattern> m_pattern;
    std::unique_ptr<UICZorva::screens::CScreenContent> m_content;
    // Ended through their own life cycles when the window goes.
    CUICSewStitchSnapshotCombination* m_combination = nullptr;
    std::unique_ptr<UICI::CUIParameters> m_parameters;
    CUICSewModelPresserFootWarning* m_footWarning = nullptr;
    CUICSewModelFootList* m_footList = nullptr;
    std::unique_ptr<CSewPatternControlStandIn> m_standIn;
    std::unique_ptr<CSewPatternControlStandIn::CLoadReceiver> m_standInLoads;
    MMU::CRcPtr<CUIStitchEditor> m_editor;
};

}  // namespace UICSew
