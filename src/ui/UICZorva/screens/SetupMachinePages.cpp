// Card 6 of the setup menu deck: the machine-settings deck on page model B with its menu, the
// language list, the info deck on page model C (info menu, software versions, dealer data,
// trace log) and the service deck (service menu, update page, oil and cleaning help, software
// upload, save and restore of the user settings). Cards 4 to 7 of the machine-settings deck
// follow from SetupResetPages.cpp and SetupLightPages.cpp.
//
// The operation pages start their operation 500 ms after they show; a page whose machine never
// answers goes back to the update page 10 s after it showed. While an upload or restore runs
// its button is disabled, so a touch cannot stop it half-way.
#include "ui/UICZorva/screens/SetupScreen.h"

#include <string>
#include <vector>

#include "ui/UICZorva/screens/ScreenRows.h"
#include "ui/UICZorva/screens/SetupCrumbs.h"
#include "ui/UICZorva/screens/SetupTiles.h"

namespace UICZorva::screens {

namespace {

// Rows refer to a look by its name, and $1 stands for the argument in brackets: updateButton(058)
// draws ICON_12_058_01NORMAL, hourglass(9) places its picture at C9/C0. The table in
// SetupCrumbs.cpp names machineStep, infoStep and serviceStep, and pages of the light deck use
// pageClose, so renaming one of these breaks rows in other files. In s1 paging changes to a
// DISABLED picture while settingsButton keeps its normal one, so a disabled restore button does
// not turn grey.
constexpr LookDef kSmLooks[] = {
    {"machineStep",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBLONGARMNORMAL at C0/C0; "
     "s2: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBLONGARMNORMAL at C0/C0"},
    {"infoStep",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBINFONORMAL at C0/C0; "
     "s2: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBINFONORMAL at C0/C0"},
    {"serviceStep",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBSERVICENORMAL at C0/C0; "
     "s2: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBSERVICENORMAL at C0/C0"},
    {"updateStep", "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBUPDATENORMAL at C0/C0"},
    {"updateStepRight", "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBUPDATENORMAL at C2/C0"},
    {"uploadMachineStep",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBLONGARMNORMAL at C0/C0; "
     "s2: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBMACHINESETTINGSNORMAL at L8/C0"},
    {"uploadServiceStep",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBSERVICENORMAL at C0/C0; "
     "s2: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBSERVICENORMAL at L8/C0"},
    {"tallTile", "s0: frame 1, back PANELSETUPMATRIXUNIT09 at C0/C0, content $1 at C0/C0"},
    {"tallMore", "s0: frame 1, content BUTTONPANELMORENORMAL at R2/B2; s2: frame 1, content BUTTONPANELMOREPRESSED at R2/B2"},
    {"pageClose",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at C0/C0; s2: frame 1; "
     "s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0; "
     "s6: frame 1, back BUTTONPANELCLOSEPRESSED at C0/C0"},
    {"languageEntry", "s0: frame 1; s2: frame 1; s6: frame 1"},
    {"languageMark", "s0: frame 1, back ICONBANDEROLERIGHTCONFIRM at L0/T0"},
    // $1 PREV or NEXT.
    {"paging",
     "s0: frame 1, content BUTTONPAGINGTUTORIAL$1NORMAL at C0/C0; s1: content BUTTONPAGINGTUTORIAL$1DISABLED at C0/C0; "
     "s6: frame 1, content BUTTONPAGINGTUTORIAL$1PRESSED at C0/C0"},
    {"pagePosition", "s0: frame 1, value f1 (255,255,255,51) at C0/C0*"},
    {"swCaption", "s0: frame 1, label 'Software Version' f2 (255,255,255,102) at L0/C0*"},
    {"dataCaption", "s0: frame 1, label 'Data Version' f2 (255,255,255,102) at L0/C0*"},
    {"bootCaption", "s0: frame 1, label 'Bootloader Version' f2 (255,255,255,102) at L0/C0*"},
    {"ramCaption", "s0: frame 1, label 'RAM' f2 (255,255,255,102) at L0/C0*"},
    {"flashCaption", "s0: frame 1, label 'Flash' f2 (255,255,255,102) at L0/C0*"},
    {"kmtCaption", "s0: frame 1, label 'KMT Version' f2 (255,255,255,102) at L0/C0*"},
    {"stitchesCaption", "s0: frame 1, label 'Total Number of Stitches' f2 (255,255,255,102) at L0/C0*"},
    {"sinceCaption", "s0: frame 1, label 'Total Number of Stitches since Maintenance' f1 (255,255,255,102) at L0/C0*"},
    {"valueText", "s0: frame 1, value f2 (255,255,255) at L10/C0*"},
    {"flashSize", "s0: frame 1, label '/' f2 (255,255,255) at L0/C0*, value f2 (255,255,255) at L10/C0*"},
    {"dealerRow", "s0: frame 1, back PANELSETUPMATRIXUNIT06 at C0/C0"},
    // $1 036, 037 or 038.
    {"contact",
     "s0: frame 1, back BUTTONIDIALOGCONTACTNORMAL at C0/C0, content ICON_12_$1_01NORMAL at C0/C0; "
     "s2: frame 1, back BUTTONIDIALOGCONTACTPRESSED at C0/C0, content ICON_12_$1_01PRESSED at C0/C0"},
    {"dealerText", "s0: frame 1, value f4 (255,255,255) at L0/C0"},
    {"logEntry",
     "s0: frame 1, value f1 (255,255,255) at L5/C0*; s2: frame 1, value f1 (255,255,255) at L5/C0*; "
     "s4: frame 2, fill (255,0,0), line (0,0,0), value f4 (0,0,0) at L5/C0*"},
    // $1 the icon number: 035 log, 056 save, 057 restore, 058 upload.
    {"updateButton",
     "s0: frame 1, back BUTTONPANELUPDATENORMAL at C0/C0, content ICON_12_$1_01NORMAL at C0/C0; "
     "s2: frame 1, back BUTTONPANELUPDATEPRESSED at C0/C0, content ICON_12_$1_01PRESSED at C0/C0"},
    {"settingsButton",
     "s0: frame 1, back BUTTONPANELUPDATENORMAL at C0/C0, content ICON_12_$1_01NORMAL at C0/C0; "
     "s1: content ICON_12_$1_01NORMAL at C0/C0, back BUTTONPANELUPDATENORMAL at C0/C0; "
     "s2: frame 1, back BUTTONPANELUPDATEPRESSED at C0/C0, content ICON_12_$1_01PRESSED at C0/C0; "
     "s3: content ICON_12_$1_01PRESSED at C0/C0, back BUTTONPANELUPDATEPRESSED at C0/C0"},
    {"updateOff", "s0: frame 1, back BUTTONPANELUPDATEDISABLED at C0/C0, content ICON_12_$1_01DISABLED at C0/C0"},
    {"box", "s0: frame 1, back PANELSETUPMATRIXUNIT08 at C0/C0"},
    {"state", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    // $1 the vertical offset.
    {"hourglass", "s0: frame 1, back HOURGLASS_SMALL at C$1/C0"},
    {"confirm", "s0: frame 1, back ICONBANDEROLERIGHTCONFIRM at L0/T6"},
    {"alert", "s0: frame 1, back ICONBANDEROLERIGHTALERT at L10/T$1"},
    {"failed", "s0: frame 1, label 'Failed!' f4 (255,255,255) at R0/C0; s2: frame 1, label 'Failed!' f4 (0,0,0) at C0/C0"},
    {"stateIdle", "s0: frame 1, back ICON_07_017_01NORMAL at R0/C0"},
};

// The panel on card 6 of the setup menu deck and the machine-settings deck.
constexpr Node kSmFrame[] = {
    {0, "machineSettings", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "machineDeck", "deck", 0, 0, 480, 272, "model=local(pageB) status look=plain"},
};

// The tiles stand in three columns 150 pixels apart and two rows 106 apart. The last one also
// carries an action: it sets page model C to 0, so that the info deck opens on its menu and not on
// the card it showed last. The info deck's frame has no such action of its own, unlike the service
// deck's, which selects card 0 when it shows.
constexpr CSetupTile kMachineMenuTiles[] = {
    {15, 49, "ICON_12_021_01NORMAL", "w5244"},
    {165, 49, "ICON_12_028_01NORMAL", "w5245", "w5061"},
    {315, 49, "ICON_12_029_01NORMAL", "w5251", "w5061"},
    {15, 155, "ICON_12_023_01NORMAL", "w5252"},
    {165, 155, "ICON_12_020_01NORMAL", "w5253"},
    {315, 155, "ICON_12_011_01NORMAL", "w5261", "w5061", "select(local(pageC), 0)"},
};

// Card 0: the machine-settings menu.
void makeMachineMenuPage(CScreenRows& rows)
{
    rows.add(0, "machineMenu", "panel", 0, 0, 480, 272, "status look=page show=setupMode(1)");
    addCrumbStep(rows, CCrumbStep::Setup, "machineMenuSetup");
    addOwnCrumb(rows, 1, "machineMenuStep", "follow(ICONBREADCRUMBLONGARMNORMAL)", -54);
    addSetupTiles(rows, CTileSize::Wide, kMachineMenuTiles);
}

// Card 1: the language list, twelve archives a page in rows of four, the current one marked.
void makeSetupLanguagePage(CScreenRows& rows)
{
    rows.add(0, "language", "panel", 0, 0, 480, 272, "status look=page");
    addCrumbStep(rows, CCrumbStep::Machine, "languageMachine");
    // scroll=12 is the number of entries built below, one full page, so the two have to change
    // together. Three rows of 56 take 168 of the 185 pixels of height.
    rows.add(1, "languageList", "list", 12, 48, 456, 185, "model=languages status scroll=12 look=plain");
    for (int k = 0; k < 12; ++k) {
        // Entry k = 5 is in column 1 and row 1, at x -4 + 113 = 109 and y 56. The buttons are 125
        // wide on a pitch of 113, so neighbours overlap by 12 pixels, and the outer columns reach
        // 4 pixels past the list on either side: from -4 to 335 + 125 = 460 in a width of 456.
        rows.add(2, "", "button", -4 + 113 * (k % 4), 56 * (k / 4), 125, 56, "status look=languageEntry");
        // A deck of two cards in the button's top right corner: the first is empty, the second
        // holds the mark. Their order carries the meaning, so swapping the two rows would turn the
        // marking round.
        rows.add(3, "", "deck", 88, 0, 41, 49, "status look=plain");
        rows.add(4, "", "panel", 0, 0, 41, 49, "look=plain");
        rows.add(4, "", "panel", 0, 0, 41, 49, "look=languageMark");
    }
    rows.add(1, "languageBack", "button", 9, 213, 58, 52, "look=paging(PREV) repeat=1");
    rows.add(1, "languageForward", "button", 412, 213, 58, 52, "look=paging(NEXT) repeat=1");
    // pageText finds the list by its id, so renaming languageList means changing it here too.
    rows.add(1, "languagePosition", "panel", 207, 223, 68, 32, "model=pageText(languageList) look=pagePosition");
    addCrumbStep(rows, CCrumbStep::Setup, "languageSetup");
    addOwnCrumb(rows, 2, "languageStep", "follow(ICONBREADCRUMBLANGUAGESELECTIONNORMAL)", -54);
}

// Card 2: the panel of the info deck and the deck on page model C.
constexpr Node kSmInfoFrame[] = {
    {0, "info", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "infoDeck", "deck", 0, 0, 480, 272, "model=local(pageC) status look=plain"},
};

constexpr CSetupTile kInfoMenuTiles[] = {
    {15, 50, "ICON_12_027_01NORMAL", "w5262"},
    {165, 50, "ICON_12_037_02NORMAL", "w5263"},
    {315, 50, "ICON_12_035_02NORMAL", "w5264"},
};

// Info deck card 0: the info menu.
void makeInfoMenuPage(CScreenRows& rows)
{
    // The info, service and light menus are all built by addMachineSubmenu and differ just in id,
    // step, tile size and tiles, so a change made there reaches the three of them.
    addMachineSubmenu(rows, "infoMenu", "follow(ICONBREADCRUMBINFONORMAL)", CTileSize::Tall, kInfoMenuTiles);
}

// Info deck card 1: the software versions and sizes; the close button lies off the screen.
void makeVersionPage(CScreenRows& rows)
{
    rows.add(0, "version", "panel", 0, 0, 480, 272, "status look=page");
    rows.add(1, "", "button", 733, 0, 67, 69, "look=pageClose release click=previousRunMode");
    addOwnCrumb(rows, 3, "versionStep", "follow(ICONBREADCRUMBSOFTWAREVERSIONNORMAL)", -64);
    addCrumbStep(rows, CCrumbStep::Info, "versionInfo");
    // The places below count from this panel. The lines lie 27 pixels apart, from 0 to 189, while
    // their rows are 30 high, so neighbouring lines overlap by 3 pixels. The data version is added
    // last but stands second, at y 27; the order of the rows here is not the order on the screen.
    rows.add(1, "versionRows", "panel", 12, 43, 460, 224, "status look=plain");
    rows.add(2, "", "panel", 0, 0, 196, 30, "look=swCaption");
    rows.add(2, "swVersion", "panel", 196, 1, 263, 30, "model=param(454) look=valueText");
    rows.add(2, "", "panel", 0, 54, 196, 30, "look=bootCaption");
    rows.add(2, "bootVersion", "panel", 196, 54, 263, 30, "model=param(455) look=valueText");
    rows.add(2, "", "panel", 0, 81, 196, 30, "look=ramCaption");
    rows.add(2, "ramSize", "panel", 196, 81, 263, 30, "model=numericText(param(457), '%.0f KB', 1) look=valueText");
    rows.add(2, "", "panel", 0, 108, 196, 30, "look=flashCaption");
    // Two values share this line. The first ends at 196 + 117 = 313, the second starts at 315, and
    // its look writes the '/' in front of it, so the line reads like 100 KB / 256 KB. The format
    // '%.0f' prints no decimals.
    rows.add(2, "flashFree", "panel", 196, 108, 117, 30, "model=numericText(param(513), '%.0f KB', 1) look=valueText");
    rows.add(2, "flashSize", "panel", 315, 108, 117, 30, "model=numericText(param(456), '%.0f KB', 1) look=flashSize");
    rows.add(2, "", "panel", 0, 135, 196, 30, "look=kmtCaption");
    rows.add(2, "kmtVersion", "panel", 196, 135, 263, 30, "model=param(445) look=valueText");
    // The captions of the two stitch counts need more than the 196 pixels of the others, so their
    // values start at x 312 and are narrower: 312 + 146 = 458 still fits the panel's 460.
    rows.add(2, "", "panel", 0, 162, 217, 30, "look=stitchesCaption");
    rows.add(2, "stitchesTotal", "panel", 312, 162, 146, 30, "model=param(474) look=valueText");
    rows.add(2, "", "panel", 0, 189, 319, 30, "look=sinceCaption");
    rows.add(2, "stitchesSince", "panel", 312, 189, 146, 30, "model=param(491) look=valueText");
    rows.add(2, "", "panel", 0, 27, 196, 30, "look=dataCaption");
    rows.add(2, "dataVersion", "panel", 196, 27, 263, 30, "model=param(507) look=valueText");
    addCrumbStep(rows, CCrumbStep::Setup, "versionSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "versionMachine");
}

// Info deck card 2: the four dealer lines (284 to 287), each edited in the text box.
void makeSalesPage(CScreenRows& rows)
{
    // Indexed by the line, with the first two lines sharing an icon. A fifth line needs a fifth
    // entry, or the loop below reads past the end.
    constexpr const char* kContactIcons[] = {"036", "036", "037", "038"};
    rows.add(0, "sales", "panel", 0, 0, 480, 272, "status look=page");
    addCrumbStep(rows, CCrumbStep::Setup, "salesSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "salesMachine");
    addCrumbStep(rows, CCrumbStep::Info, "salesInfo");
    addOwnCrumb(rows, 3, "salesStep", "follow(ICONBREADCRUMBSALESNORMAL)", -64);
    for (int line = 0; line < 4; ++line) {
        const std::string help = "w" + std::to_string(5265 + line);
        const std::string param = std::to_string(284 + line);
        rows.add(1, "", "panel", 13, 50 + 53 * line, 454, 50, "status look=dealerRow");
        // The button takes its help topic as its id. Its click and the text panel beside it are
        // built from the same parameter, so the line that is edited is the line that is shown. At
        // y -1 and 52 high it stands out of the 50 pixel row by one pixel above and below.
        rows.add(2, help, "button", 0, -1, 58, 52,
                 "help=" + help + " look=contact(" + kContactIcons[line] + ") release click=editParam(" + param + ")");
        rows.add(2, "dealer" + std::to_string(line + 1), "panel", 68, 6, 380, 39, "model=param(" + param + ") look=dealerText");
    }
}

// Info deck card 3: the trace snapshot (debug mode only) and the write to the card.
void makeLogPage(CScreenRows& rows)
{
    rows.add(0, "log", "panel", 0, 0, 480, 272, "status look=page");
    rows.add(1, "", "button", 733, 0, 67, 69, "look=pageClose release click=previousRunMode");
    // The list and its paging buttons are children of this panel, so they come and go with
    // debugVisible, and the snapshot is tied to the panel's showing, not the page's. The write
    // button below is a child of the page and does not depend on debug mode.
    rows.add(1, "logPanel", "panel", 13, 46, 454, 220, "model=debugVisible status look=plain show=snapshot");
    rows.add(2, "logList", "list", 0, 0, 454, 180, "model=traceLog status scroll=6 look=plain");
    // Six entries of 30 pixels fill the list's height of 180 exactly; scroll=6 has to name the
    // same number for paging to move by whole pages.
    for (int entry = 0; entry < 6; ++entry) rows.add(3, "", "button", 0, 30 * entry, 454, 30, "look=logEntry");
    rows.add(2, "w5017", "button", 0, 179, 58, 42, "help=w5017 look=paging(PREV) repeat=1");
    rows.add(2, "w5018", "button", 157, 179, 58, 42, "help=w5018 look=paging(NEXT) repeat=1");
    rows.add(1, "w4724", "button", 326, 213, 145, 52, "help=w4724 look=updateButton(035) click=writeLog");
    addCrumbStep(rows, CCrumbStep::Setup, "logSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "logMachine");
    addCrumbStep(rows, CCrumbStep::Info, "logInfo");
    addOwnCrumb(rows, 3, "logStep", "follow(ICONBREADCRUMBLOGNORMAL)", -64);
}

// Card 3: the service deck, on its menu each time it shows.
constexpr Node kSmServiceFrame[] = {
    {0, "service", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "serviceDeck", "deck", 0, 0, 480, 272, "model=local(servicePage) status look=plain show=select(local(servicePage), 0)"},
};

// The last tile has nullptr as its fifth value so that its action lands in the sixth, where the
// machine menu's last tile has its own.
constexpr CSetupTile kServiceMenuTiles[] = {
    {15, 49, "ICON_12_068_01NORMAL", "w5254"},
    {165, 49, "ICON_12_039_01NORMAL", "w5258", "w5061"},
    {315, 49, "ICON_12_040_01NORMAL", "w5259", "w5061"},
    {15, 155, "ICON_12_069_01NORMAL", "w5260", nullptr, "sewMode(2, 0)"},
};

// Service deck card 0: the service menu; its last tile enters the service window.
void makeServiceMenuPage(CScreenRows& rows)
{
    addMachineSubmenu(rows, "serviceMenu", "follow(ICONBREADCRUMBSERVICENORMAL)", CTileSize::Wide, kServiceMenuTiles);
}

// The version rows of the update page and the operation pages.
void addOperationVersions(CScreenRows& rows)
{
    // The update, upload, save and restore pages each add this block. Its rows have no ids, which
    // would otherwise come up four times. The lines lie 20 pixels apart, at -2, 18 and 38, and the
    // panel ends at 52 + 71 = 123, just above the boxes that these pages place at y 125.
    rows.add(1, "", "panel", 15, 52, 454, 71, "status look=plain");
    rows.add(2, "", "panel", 0, -2, 164, 30, "look=swCaption");
    rows.add(2, "", "panel", 164, -2, 282, 30, "model=param(454) look=valueText");
    // The caption's panel reaches across the value, which starts at x 164. The label is aligned
    // left, so a text longer than 164 pixels would run into the value.
    rows.add(2, "", "panel", 0, 38, 280, 30, "look=bootCaption");
    rows.add(2, "", "panel", 164, 38, 282, 30, "model=param(455) look=valueText");
    rows.add(2, "", "panel", 0, 18, 280, 30, "look=dataCaption");
    rows.add(2, "", "panel", 164, 18, 282, 30, "model=param(507) look=valueText");
}

// Service deck card 1: the update page.
void makeUpdatePage(CScreenRows& rows)
{
    // The upload, save and restore pages set modes 139, 20 and 21 when they show, and their
    // time-outs lead back to this page, so its own show action is what puts mode 1 back.
    rows.add(0, "update", "panel", 0, 0, 480, 272, "status look=page show=setupMode(1)");
    // The boxes are siblings of the buttons and come before them, so the buttons lie on top and
    // their places count from the page. The save and restore pages put the same buttons inside the
    // boxes instead: 242 + 38 = 280 and 125 + 15 = 140 is the same spot. Moving a button here
    // means moving it on the three operation pages as well, or it jumps when one of them opens.
    rows.add(1, "", "panel", 242, 125, 225, 134, "look=box");
    rows.add(1, "", "panel", 13, 125, 225, 134, "look=box");
    addOwnCrumb(rows, 3, "updateStep", "updateStepRight", -53);
    addCrumbStep(rows, CCrumbStep::Service, "updateService");
    addOperationVersions(rows);
    rows.add(1, "w5255", "button", 280, 140, 148, 52, "help=w5255 look=updateButton(056)");
    rows.add(1, "w5257", "button", 280, 192, 148, 52, "help=w5257 look=updateButton(057)");
    addCrumbStep(rows, CCrumbStep::Setup, "updateSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "updateMachine");
    rows.add(1, "w5256", "button", 42, 156, 165, 70, "help=w5256 look=updateButton(058)");
}

// Service deck card 2: the oil help; its close button lies off the screen.
void makeOilPage(CScreenRows& rows)
{
    rows.add(0, "oil", "panel", 0, 0, 480, 272, "status look=page");
    rows.add(1, "", "button", 733, 0, 67, 69, "look=pageClose release click=previousRunMode");
    rows.add(1, "", "panel", 14, 49, 455, 212, "status look=plain");
    // The row itself names no page; the wiring at the end of the file gives it one through this
    // id.
    rows.add(2, "oilHtml", "html", 0, 0, 455, 212, "look=plain");
    addCrumbStep(rows, CCrumbStep::Setup, "oilSetup");
    addCrumbStep(rows, CCrumbStep::Service, "oilService");
    addOwnCrumb(rows, 3, "oilStep", "follow(ICONBREADCRUMBOILNORMAL)", -53);
    addCrumbStep(rows, CCrumbStep::Machine, "oilMachine");
}

// Service deck card 3: the software upload. Card 0 of the state deck starts the upload and
// times out an unanswered one; cards 3 and 4 lead back to the update page by themselves.
void makeUploadPage(CScreenRows& rows)
{
    // The mode is set as the page shows, while the start on card 0 waits another 500 ms, so the
    // mode is requested before the upload is.
    rows.add(0, "upload", "panel", 0, 0, 480, 272, "status look=page show=setupMode(139)");
    rows.add(1, "", "panel", 242, 125, 225, 134, "look=box");
    rows.add(1, "", "panel", 13, 125, 225, 134, "look=box");
    // Works on the same srcStartStop that the timer on card 0 sets to 1, so the button and the
    // automatic start drive one and the same operation.
    rows.add(1, "w4709", "valueButton", 42, 156, 165, 70, "model=srcStartStop help=w4709 look=updateButton(058) step=1 enable=srcIdle");
    // Save and restore are plain panels with the disabled pictures here, without a model or a
    // click, so they only hold the places of the update page's buttons.
    rows.add(1, "", "panel", 280, 192, 148, 52, "look=updateOff(057)");
    rows.add(1, "", "panel", 280, 140, 148, 52, "look=updateOff(056)");
    // The rows at depth 2 are the cards, and srcState picks one by its position: 0 not started, 1
    // and 2 running, 3 done, 4 failed. Adding or removing a row at that depth shifts the states
    // after it.
    rows.add(1, "uploadState", "deck", 167, 159, 67, 64, "model=srcState status look=state keepRange");
    rows.add(2, "", "panel", 0, 0, 67, 64, "status look=plain");
    // When the card hides, stopTimed drops the pending timer, so a page that is left within the
    // 500 ms does not start an upload afterwards.
    rows.add(3, "uploadStart", "button", 0, 0, 115, 68, "look=stepFrame show=timed(500, 0, select(srcStartStop, 1)) hide=stopTimed");
    // The start button's show action is taken by the start, so a second row, of size 0 and
    // therefore not visible, carries the time-out. Once srcState leaves 0 this card hides and
    // stopTimed ends the wait; without that, an upload that is under way would be left after 10
    // seconds.
    rows.add(3, "uploadTimeout", "panel", 0, 0, 0, 0, "look=plain show=timed(10000, 0, card(serviceDeck, 1)) hide=stopTimed");
    rows.add(2, "", "panel", 0, 0, 67, 64, "look=hourglass(9)");
    // States 1 and 2 look alike but each needs its card. Without this second row state 3 would
    // show the alert instead of the confirm mark.
    rows.add(2, "", "panel", 0, 0, 67, 64, "look=hourglass(9)");
    rows.add(2, "", "panel", 0, 0, 67, 64, "status look=confirm");
    // The wiring presses this button by its id, so no touch is needed. Renamed here alone, it
    // would no longer be pressed and the page would stay on this card.
    rows.add(3, "uploadDone", "button", 0, 0, 87, 68, "look=stepFrame");
    rows.add(2, "", "panel", 0, 0, 67, 64, "status look=alert(6)");
    rows.add(3, "uploadFailed", "button", 0, 0, 67, 64, "look=failed");
    addOperationVersions(rows);
    addCrumbStep(rows, CCrumbStep::Setup, "uploadSetup");
    // In s0 these two looks match the steps' usual ones; they differ in s2, where the icon stands
    // at L8.
    addCrumbStep(rows, CCrumbStep::Machine, "uploadMachine", "uploadMachineStep");
    addCrumbStep(rows, CCrumbStep::Service, "uploadService", "uploadServiceStep");
    // With a slide of 0 the step gets no show action, so the breadcrumb stands still when the
    // update page gives way to this one.
    addOwnCrumb(rows, 3, "", "updateStepRight", 0);
    // The steps end at y 5 + 36 = 41, inside the 44 pixels of the cover, which absorbs their
    // touches, so no step leads away from a running upload. It has to come after the steps: one
    // added later would lie above it and take touches again.
    rows.add(1, "uploadCover", "panel", 0, 0, 480, 44, "look=plain absorb");
}

// The breadcrumb of the save and restore pages, its ids prefixed by the prefix, and the cover
// over it that takes its touches.
void addSettingsCrumbs(CScreenRows& rows, const std::string& prefix)
{
    // The prefix keeps the ids of the two pages apart: "save" gives saveSetup, saveMachine and
    // saveService.
    addCrumbStep(rows, CCrumbStep::Setup, prefix + "Setup");
    addCrumbStep(rows, CCrumbStep::Machine, prefix + "Machine");
    addCrumbStep(rows, CCrumbStep::Service, prefix + "Service");
    addOwnCrumb(rows, 3, "", "updateStep", 0);
    // The cover has to follow the steps but need not be the page's last row: what the pages add
    // afterwards starts at y 52 - 2 = 50 or lower, below its 43 pixels.
    rows.add(1, prefix + "Cover", "panel", 0, 0, 480, 43, "look=plain absorb");
}

// The state deck of the save and restore pages at (397, y), its ids prefixed by the prefix.
void addSettingsState(CScreenRows& rows, const std::string& prefix, int y)
{
    // Has the same five states in the same order as the upload's deck, with the same two timers on
    // card 0. The caller's y sets it level with the page's own button: 133 for the save button at
    // 125 + 15 = 140, 184 for the restore button at 125 + 67 = 192. From x 397 it lies over the
    // button's right end, which reaches to 280 + 148 = 428, so it is added after the button.
    rows.add(1, prefix + "State", "deck", 397, y, 64, 64, "model=srcState status look=state keepRange");
    rows.add(2, "", "panel", 0, 0, 64, 64, "status look=stateIdle");
    rows.add(3, prefix + "Start", "button", 0, 0, 64, 64, "look=stepFrame show=timed(500, 0, select(srcStartStop, 1)) hide=stopTimed");
    rows.add(3, prefix + "Timeout", "panel", 0, 0, 0, 0, "look=plain show=timed(10000, 0, card(serviceDeck, 1)) hide=stopTimed");
    rows.add(2, "", "panel", 0, 0, 64, 64, "look=hourglass(14)");
    rows.add(2, "", "panel", 0, 0, 64, 64, "look=hourglass(14)");
    rows.add(2, "", "panel", 0, 0, 64, 64, "status look=confirm");
    rows.add(3, prefix + "Done", "button", 0, 0, 64, 64, "look=stepFrame");
    rows.add(2, "", "panel", 0, 0, 64, 64, "status look=alert(9)");
    rows.add(3, prefix + "Failed", "button", 0, 0, 64, 64, "look=failed");
}

// Service deck card 4: saving the user settings.
void makeSavePage(CScreenRows& rows)
{
    rows.add(0, "save", "panel", 0, 0, 480, 272, "status look=page show=setupMode(20)");
    addSettingsCrumbs(rows, "save");
    addOperationVersions(rows);
    rows.add(1, "", "panel", 242, 125, 225, 134, "status look=box");
    rows.add(2, "", "panel", 38, 67, 148, 52, "help=w5070 look=updateOff(057)");
    // Without enable=srcIdle, which the upload and restore buttons carry, this button is not tied
    // to the idle state.
    rows.add(2, "saveButton", "valueButton", 38, 15, 148, 52, "model=srcStartStop look=settingsButton(056) step=1");
    rows.add(1, "", "panel", 13, 125, 225, 134, "status look=box");
    rows.add(2, "", "panel", 29, 31, 165, 70, "help=w4709 look=updateOff(058)");
    addSettingsState(rows, "save", 133);
}

// Service deck card 5: the cleaning help, without a close button.
void makeCleaningPage(CScreenRows& rows)
{
    rows.add(0, "cleaning", "panel", 0, 0, 480, 272, "status look=page");
    rows.add(1, "", "panel", 14, 49, 455, 212, "status look=plain");
    rows.add(2, "cleaningHtml", "html", 0, 0, 455, 212, "look=plain");
    addCrumbStep(rows, CCrumbStep::Setup, "cleaningSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "cleaningMachine");
    addCrumbStep(rows, CCrumbStep::Service, "cleaningService");
    addOwnCrumb(rows, 3, "cleaningStep", "follow(ICONBREADCRUMBCLEANINGNORMAL)", -53);
}

// Service deck card 6: restoring the user settings.
void makeRestorePage(CScreenRows& rows)
{
    rows.add(0, "restore", "panel", 0, 0, 480, 272, "status look=page show=setupMode(21)");
    addSettingsCrumbs(rows, "restore");
    addOperationVersions(rows);
    rows.add(1, "", "panel", 242, 125, 225, 134, "status look=box");
    rows.add(2, "", "panel", 38, 15, 148, 52, "look=updateOff(056)");
    rows.add(2, "restoreButton", "valueButton", 38, 67, 148, 52, "model=srcStartStop look=settingsButton(057) step=1 enable=srcIdle");
    rows.add(1, "", "panel", 13, 125, 225, 134, "status look=box");
    rows.add(2, "", "panel", 29, 31, 165, 70, "help=w4709 look=updateOff(058)");
    addSettingsState(rows, "restore", 184);
}

// Each entry reaches a row through its id, so the names must match those built above:
// addSettingsState with "save" makes saveDone and saveFailed. The number is the wait before
// selfClick presses the button; it is longer for the failed states, so a failure stays in view
// longer than a success.
constexpr const char* kSmWiring[] = {
    "selfClick(uploadDone, 1200)",
    "selfClick(uploadFailed, 2000)",
    "selfClick(saveDone, 1200)",
    "selfClick(saveFailed, 2000)",
    "selfClick(restoreDone, 1200)",
    "selfClick(restoreFailed, 2000)",
    "htmlPage(oilHtml, 't178.htm')",
    "htmlPage(cleaningHtml, 't179.htm')",
};

// Joins the segments into one tree. A segment's number is the depth at which its rows begin:
// kSmFrame at 8 puts machineDeck at 8 + 1 = 9, so what starts at 10 is a card of it. The info and
// service frames at 10 bring their own decks at 11, whose cards start at 12. Cards count in the
// order of this list, so moving a page changes its card number.
std::vector<Segment> machineSegments()
{
    std::vector<Segment> segments{{kSmFrame, 8}, {madeRows<&makeMachineMenuPage>(), 10}, {madeRows<&makeSetupLanguagePage>(), 10},
                                  {kSmInfoFrame, 10}};
    // The info pages have to follow the info frame directly. Rows at depth 12 belong to the
    // nearest deck at 11 before them, so behind the service frame they would become service cards.
    for (std::span<const Node> page :
         {madeRows<&makeInfoMenuPage>(), madeRows<&makeVersionPage>(), madeRows<&makeSalesPage>(), madeRows<&makeLogPage>()}) {
        segments.push_back({page, 12});
    }
    segments.push_back({kSmServiceFrame, 10});
    // The update page has to stay second, since the time-outs of the operation pages lead to it as
    // card(serviceDeck, 1).
    for (std::span<const Node> page : {madeRows<&makeServiceMenuPage>(), madeRows<&makeUpdatePage>(), madeRows<&makeOilPage>(),
                                       madeRows<&makeUploadPage>(), madeRows<&makeSavePage>(), madeRows<&makeCleaningPage>(),
                                       madeRows<&makeRestorePage>()}) {
        segments.push_back({page, 12});
    }
    // These segments already carry their final depths and are appended unchanged. The reset pages
    // go first, so that the light deck and the lighting page, which start at depth 10, come out as
    // cards 6 and 7.
    for (const Segment& segment : resetPagesSegments()) segments.push_back(segment);
    for (const Segment& segment : lightPagesSegments()) segments.push_back(segment);
    return segments;
}

}  // namespace

std::span<const Segment> machineSettingsSegments()
{
    // Built on the first call and kept from then on, because the returned span only points into
    // the vector; a plain local one would be gone when the caller reads it.
    static const std::vector<Segment> segments = machineSegments();
    return segments;
}

// Gives out just the looks of this file's table. The light pages' segments are part of the list
// above, but their looks come separately from lightPagesLooks, so a user of the segments needs
// both.
std::span<const LookDef> machineSettingsLooks()
{
    return kSmLooks;
}

std::span<const char* const> machineSettingsWiring()
{
    return kSmWiring;
}

}  // namespace UICZorva::screens
