/*
 * Describes the simulator window as tables of nodes, looks and wiring, and supplies the functions
 * that turn the words in them into models, actions and connections. simulationScreen() bundles the
 * tables with the vocabulary into one description, from which the window has its widget tree
 * built. The make functions deliver what a node's model or click entry asks for, while the wire
 * functions look up widgets by name and so need them to exist already. Functions that depend on
 * the simulator window get it from the build context's adapter and return null or false without
 * it.
 */
#include "ui/UICSimZorva/SimulationScreen.h"

#include <cstring>

#include "ui/UICSim/CSimFabricObserver.h"
#include "ui/UICSim/CUISimActions.h"
#include "ui/UICSim/CUISimWin.h"
#include "ui/UICSimZorva/CKmtModeView.h"
#include "ui/UICSimZorva/SimulatorPictures.h"
#include "ui/UICUtil/CUIModelMaindriveRunning.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFBitmapDescriptor.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSimZorva {

namespace {

using UICZorva::screens::CBuildContext;
using UICZorva::screens::CRef;
using UICZorva::screens::Description;
using UICZorva::screens::LookDef;
using UICZorva::screens::Node;
using UICZorva::screens::Segment;

// The adapter is the window that CUIWinSimulation::onWindowCreated() hands to buildTree(). For an
// adapter of another type the cast gives null, and every caller tests for that before using the
// window.
UICSim::CUISimWin* windowOf(CBuildContext& context)
{
    return dynamic_cast<UICSim::CUISimWin*>(context.getAdapter());
}

// The index is not checked, so the caller has to know that the argument is there; makeItem() makes
// sure by testing the count first.
float numberArg(const CRef& ref, std::size_t index)
{
    return static_cast<float>(ref.args[index].number);
}

// Models

UIF::CUIFPresentationModel* makeItem(CBuildContext& context, const CRef& ref)
{
    UICSim::CUISimWin* window = windowOf(context);
    if (window == nullptr) return nullptr;
    // Each use of the word asks the window for a model of its own. The foot deck and the pedal
    // both name FootControlSensor, yet each has a separate model.
    UIF::CUIFValueModel* model = window->createModelPFEItem(ref.args[0].text, 0);
    // The optional arguments count from the left, so a maximum cannot be given without a default
    // and a minimum. item(AttachedPresserFootType, 2, 2, 3) has four arguments and sets default 2,
    // minimum 2 and maximum 3. item(FootControlSensor) has one, so all three settings stay as
    // createModelPFEItem() left them.
    if (ref.args.size() > 1) model->setDefault(numberArg(ref, 1));
    if (ref.args.size() > 2) model->setMin(numberArg(ref, 2));
    if (ref.args.size() > 3) model->setMax(numberArg(ref, 3));
    return model;
}

UIF::CUIFPresentationModel* makeKmtMode(CBuildContext&, const CRef&)
{
    return new CKmtModeView;
}

// Hands out the one shared instance, unlike kmtMode, which makes a new view at each use. This is
// why the drive deck names it as multiplied(driveRunning, 1): the deck then works on the wrapping
// model instead of the shared one.
UIF::CUIFPresentationModel* makeDriveRunning(CBuildContext&, const CRef&)
{
    return UICUtil::CUIModelMaindriveRunning::getInstance();
}

UIF::CUIFPresentationModel* makeFabric(CBuildContext& context, const CRef&)
{
    UICSim::CUISimWin* window = windowOf(context);
    return window != nullptr ? window->getModelFabric() : nullptr;
}

// Actions

UIF::IUIFActionCB* makeTerminate(CBuildContext& context, const CRef&)
{
    UICSim::CUISimWin* window = windowOf(context);
    return window != nullptr ? window->createActionTerminate() : nullptr;
}

// Wiring

bool wireKey(CBuildContext& context, const CRef& ref)
{
    UICSim::CUISimWin* window = windowOf(context);
    UIF::CUIFWidget* key = context.findWidget(ref.args[0].text);
    // Tested before the first action is added, so a failed wiring leaves the key without half of
    // its pair.
    if (window == nullptr || key == nullptr) return false;
    // The two actions carry the same code and differ only in the flag. key(homeKey, 800) sends 800
    // with true on pointer-down and 800 with false on pointer-up; without the second one the
    // machine key would stay pressed.
    key->addPosAction(context.keep(window->createActionKey(ref.args[1].toInt(), true)));
    key->addPointerUpAction(context.keep(window->createActionKey(ref.args[1].toInt(), false)));
    return true;
}

bool wireFabricPointer(CBuildContext& context, const CRef& ref)
{
    UICSim::CUISimWin* window = windowOf(context);
    UICSim::CSimFabricObserver* observer = window != nullptr ? window->getFabricObserver() : nullptr;
    UIF::CUIFWidget* view = context.findWidget(ref.args[0].text);
    if (observer == nullptr || view == nullptr) return false;
    // These actions come ready-made from the observer, so they do not go through context.keep() as
    // the newly created key and pedal actions do.
    view->addPosAction(observer->getActionLBPressed());
    view->addPointerUpAction(observer->getActionLBReleased());
    view->addPointerMoveAction(observer->getActionPointerMoved());
    // This window shows light stitches on its fabric and no measuring.
    UICSim::CSimFabricObserver::CFabric::CDrawer::setDarkStitches(false);
    // This setter and the one before it are static, so they act on the drawer class as a whole and
    // not just on this view.
    UICSim::CSimFabricObserver::CFabric::CDrawer::setMeasuringOverlay(false);
    return true;
}

bool wireScroll(CBuildContext& context, const CRef& ref)
{
    auto* panel = dynamic_cast<UIF::CUIFPanel*>(context.findWidget(ref.args[0].text));
    // The model is resolved only once the panel is known. A missing widget and one that is not a
    // panel both give a null panel, and so a null model, which lets the single test below cover
    // every case.
    UIF::CUIFValueModel* model = panel != nullptr ? context.valueModel(ref.args[1]) : nullptr;
    if (model == nullptr) return false;
    panel->setScrollModel(model);
    return true;
}

bool wirePicture(CBuildContext& context, const CRef& ref)
{
    // Pictures from two enumerations share this table as plain integers, so the kit flag has to
    // say which enumeration the number is cast back to. A wrong flag would select a picture from
    // the other set.
    struct CNamed {
        const char* name;
        bool kit;
        int picture;
    };
    static constexpr CNamed kPictures[] = {
        {"machine", false, int(EPicture::Machine)},
        {"presserFoot", false, int(EPicture::PresserFoot)},
        {"needleBar", false, int(EPicture::NeedleBar)},
        {"footReleased", false, int(EPicture::FootReleased)},
        {"footHalf", false, int(EPicture::FootHalfPressed)},
        {"footFull", false, int(EPicture::FootFullyPressed)},
        {"closeMark", false, int(EPicture::CloseMark)},
        {"redCross", true, int(EKitPicture::RedCross)},
        {"threadSpool", true, int(EKitPicture::ThreadSpool)},
    };
    UIF::CUIFWidget* widget = context.findWidget(ref.args[0].text);
    const std::string& name = ref.args[2].text;
    for (const CNamed& entry : kPictures) {
        // Without a widget no entry can match, so that case runs to the end of the table and fails
        // in the same way as an unknown picture name.
        if (widget == nullptr || name != entry.name) continue;
        // The state number is the one behind the s in the look text. The close look places a
        // picture in s0 and s2, so its wiring needs two lines, one for state 0 and one for state
        // 2.
        UIF::CUIFVisualAspect* aspect = widget->getAspect(ref.args[1].toInt());
        // Only the thread spool goes into the content bitmap; the other pictures go into the back
        // bitmap. That lets one state show two pictures: picture(handle, 4, redCross) fills the
        // back and picture(handle, 4, threadSpool) the content, and neither replaces the other.
        const bool content = entry.kit && entry.picture == int(EKitPicture::ThreadSpool);
        UIF::CUIFBitmapDescriptor* descriptor = content ? aspect->contentBitmap() : aspect->backBitmap();
        descriptor->setStreamedBitmap(entry.kit ? newKitPictureProvider(EKitPicture(entry.picture))
                                                : newPictureProvider(EPicture(entry.picture)));
        return true;
    }
    context.fail("no built-in picture " + name);
    return false;
}

bool wirePedal(CBuildContext& context, const CRef& ref)
{
    UICSim::CUISimWin* window = windowOf(context);
    UIF::CUIFWidget* pedal = context.findWidget(ref.args[0].text);
    if (window == nullptr || pedal == nullptr) return false;
    // The numbers are passed in the order slow, full, rest. With pedal(pedal, FootControlSensor,
    // 105, 175, 0) the top edge of the widget stands for 105, the bottom edge for 175, and letting
    // go gives 0.
    UIF::IUIFActionPosCB* action =
        context.keep(window->createActionPedal(ref.args[1].text, ref.args[2].number, ref.args[3].number, ref.args[4].number));
    // One action object serves press, move and release, so it follows the whole gesture from start
    // to end. The rest value depends on the last of the three: without it the item would keep the
    // last pedal value after the pointer is let go.
    pedal->addPosAction(action);
    pedal->addPointerMoveAction(action);
    pedal->addPointerUpAction(action);
    return true;
}

// In the signatures w is a widget name, s a text, i an integer, f a number and v a value model;
// what follows the question mark may be left out. The wire functions index their arguments without
// counting them, so a signature and its function must change together: "wsfff" stands for five
// arguments, which wirePedal() reads as args[0] to args[4].
const UICZorva::screens::CVocabulary& simulationWords()
{
    // Static because the description stores this object's address and goes on using it after the
    // call.
    static const UICZorva::screens::CVocabulary words(
        &UICZorva::screens::CVocabulary::base(),
        {{"item", "s?fff", true, &makeItem},
         {"kmtMode", "", true, &makeKmtMode},
         {"driveRunning", "", true, &makeDriveRunning},
         {"fabric", "", true, &makeFabric}},
        {{"terminate", "", &makeTerminate}},
        {{"key", "wi", &wireKey},
         {"fabricPointer", "w", &wireFabricPointer},
         {"scroll", "wv", &wireScroll},
         {"picture", "wis", &wirePicture},
         {"pedal", "wsfff", &wirePedal}});
    return words;
}

// The looks by state index 0, 2 and 4. Pictures are built in: a look places a picture
// "(none)" and the wiring puts the picture there.
constexpr LookDef kLooks[] = {
    {"picture", "s0: frame 1, fill (192,192,192), back (none) at L0/T0; s4: frame 2, fill (255,0,0), line (0,0,0)"},
    {"bare", "s0: frame 1"},
    {"hint", "s0: frame 1, label 'move fabric...' f4 (255,255,255,127) at C0/C0"},
    {"inset", "s0: frame 2, line (0,0,0)"},
    {"presserFoot", "s0: frame 1, back (none) at L0/B0"},
    {"needleBar", "s0: frame 1, back (none) at L0/T0"},
    {"framedKey", "s0: frame 1; s2: frame 2, fill (255,255,255) alpha 204"},
    {"plainKey", "s0: frame 1; s2: frame 1, fill (255,255,255) alpha 204"},
    // The switch's item model is never active: the on look is the modified one (the item not at
    // its default 0), and stays the active one as well.
    {"switch",
     "s0: frame 1; s2: frame 4, fill (0,255,0), back (none) at L5/C0*, content (none) at C0/C0; "
     "s4: frame 4, fill (0,255,0), back (none) at L5/C0*, content (none) at C0/C0"},
    {"handleKey", "s0: frame 1; s2: frame 1, fill (255,255,255) alpha 204; s4: frame 8, line (0,0,0)"},
    {"homeKey", "s0: frame 7; s2: frame 8, fill (255,255,255) alpha 204; s4: frame 8, line (0,0,0)"},
    {"transparent", "s0: frame 1; s2: frame 1"},
    {"footValue", "s0: frame 1, value f4 (0,0,0,0) at C0/C0"},
    {"footCard", "s0: frame 1, back (none) at C0/C0"},
    {"menuClosed", "s0: frame 1, label 'Menu' f1 (255,255,255,153) at L0/C0; s2: frame 1, label 'Menu' f4 (255,255,255,229) at L0/C0"},
    {"menuOpen", "s0: frame 1, label 'Menu' f1 (255,255,255,0) at L0/C0; s2: frame 1, label 'Menu' f4 (255,255,255,229) at L0/C0"},
    {"sensor",
     "s0: frame 1, label '$1' f1 (255,255,255,153) at L0/C0; s2: frame 1, label '$1' f1 (255,255,255,0) at L0/C0; "
     "s4: frame 4, fill (0,255,0), label '$1' f4 (0,0,0,0) at C0/C0, back (none) at L5/C0*, content (none) at C0/C0"},
    {"close", "s0: frame 1, back (none) at C0/C0; s2: frame 1, back (none) at C0/C0; s4: frame 8, line (0,0,0)"},
};

// The close button keeps off the menu: it starts right of the menu's column (x 936), so a
// click on the menu's right end opens the menu instead of ending the program.
constexpr Node kNodes[] = {
    {0, "root", "panel", 0, 0, 978, 900, "look=picture"},
    // The stitch-regulator hint; the decks read the shared models through views of their own
    // (kmtMode is one), so their page maxima leave the shared ranges alone.
    {1, "regulatorDeck", "deck", 388, 810, 200, 50, "model=kmtMode mode=2 look=bare"},
    {2, "", "panel", 0, 0, 200, 50, "card=3 look=bare"},
    {2, "", "panel", 0, 0, 200, 50, "card=0 look=bare"},
    {3, "driveDeck", "deck", 0, 0, 200, 50, "model=multiplied(driveRunning, 1) mode=0 look=bare"},
    {4, "", "panel", 0, 0, 200, 50, "look=bare"},
    {4, "hint", "panel", 0, 0, 200, 50, "look=hint"},
    {1, "inset", "panel", 247, 91, 480, 272, "look=inset status"},
    {1, "needleArea", "panel", 464, 710, 47, 77, "look=bare"},
    {2, "presserFoot", "panel", 0, -5, 43, 80, "look=presserFoot"},
    {2, "needleBar", "panel", 7, -9, 36, 105, "look=needleBar"},
    // The presser foot's lever: a click on the foot lifts it or lets it down.
    {1, "presserFootLever", "valueButton", 464, 710, 47, 77, "model=item(PresserFootLifted, 0, 0, 1) step=1 look=transparent"},
    {1, "key4", "button", 688, 799, 50, 21, "look=framedKey help=w4662"},
    {1, "key1", "button", 631, 798, 55, 23, "look=plainKey help=w4663"},
    {1, "bobbinSwitch", "valueButton", 774, 129, 54, 120, "model=item(BobbinWinderSwitch, 0, 0, 1) step=1 look=switch help=w4903"},
    {1, "key3", "button", 292, 798, 55, 23, "look=handleKey help=w0198"},
    {1, "homeKey", "button", 460, 366, 57, 57, "look=homeKey help=w4921"},
    {1, "fabric", "button", 370, 802, 219, 97, "model=fabric show=select(fabric, 1) card=4 look=transparent"},
    {1, "key2", "button", 238, 799, 55, 22, "look=handleKey help=w0198"},
    {1, "footArea", "panel", 0, 388, 207, 110, "look=bare"},
    // The pictures show how far the pedal is down, in thirds of the item's range (which the
    // deck leaves as the emulator gives it).
    {2, "footDeck", "deck", 0, 0, 207, 110, "model=item(FootControlSensor) mode=3 keepRange look=footValue"},
    {3, "footReleased", "panel", 0, 0, 207, 110, "look=footCard"},
    {3, "footHalf", "panel", 0, 0, 207, 110, "look=footCard"},
    {3, "footFull", "panel", 0, 0, 207, 110, "look=footCard"},
    // The pedal and its front edge: held down with the pointer, it sews (pedal wiring below).
    {2, "pedal", "button", 0, 0, 153, 110, "model=item(FootControlSensor) look=transparent"},
    {1, "menu", "deck", 791, 16, 145, 134, "model=value(0, 0, 1) mode=0 look=bare"},
    {2, "", "panel", 0, 0, 145, 134, "look=bare"},
    {3, "menuOpen", "button", 0, 0, 145, 30, "look=menuClosed nav=menu:1"},
    {2, "", "panel", 0, 0, 145, 134, "look=bare"},
    {3, "menuClose", "button", 0, 0, 145, 30, "look=menuOpen nav=menu:0"},
    {3, "", "panel", 0, 32, 145, 106, "look=bare"},
    {4, "sensorList", "panel", 0, 0, 145, 106, "look=bare show=fader(0, 0, -110, 1, 500, 2)"},
    {5, "handle", "valueButton", 0, 0, 145, 22,
     "model=item(FrontHandleConnected, 0, 0, 1) step=1 look=sensor('Handle Connected') help=w4903"},
    {5, "lcdRear", "valueButton", 0, 22, 145, 22, "model=item(LCDRearSense, 0, 0, 1) step=1 look=sensor('LCD Rear Sense') help=w4903"},
    {5, "kmtSensor", "valueButton", 0, 44, 145, 22,
     "model=item(AttachedPresserFootType, 2, 2, 3) step=1 look=sensor('KMT Sensor') help=w4903"},
    {5, "footConnected", "valueButton", 0, 66, 145, 22,
     "model=item(FootControlSensorConnected, 0, 0, 1) step=1 look=sensor('Foot Control') help=w4903"},
    {1, "close", "button", 936, 3, 42, 54, "click=terminate look=close"},
};

// One segment holds the whole table, and the order of its rows matters. The first number of a row
// is its depth, and the row belongs to the nearest earlier row one level up: driveDeck at depth 3
// sits in the unnamed panel at depth 2 just before it. Positions count from that parent, so
// needleBar at (7, -9) inside needleArea at (464, 710) lands at (471, 701) on the surface.
constexpr Segment kSegments[] = {{kNodes}};

// The pedal speaks the raw values of the foot-control sensor that the speed sensor reads: 105
// is its slowest forward speed, 175 its full speed, and below 5 it counts as released.
constexpr const char* kWiring[] = {
    "picture(root, 0, machine)",
    "picture(presserFoot, 0, presserFoot)",
    "picture(needleBar, 0, needleBar)",
    "picture(bobbinSwitch, 2, redCross)",
    "picture(bobbinSwitch, 2, threadSpool)",
    "picture(bobbinSwitch, 4, redCross)",
    "picture(bobbinSwitch, 4, threadSpool)",
    "picture(footReleased, 0, footReleased)",
    "picture(footHalf, 0, footHalf)",
    "picture(footFull, 0, footFull)",
    "picture(handle, 4, redCross)",
    "picture(handle, 4, threadSpool)",
    "picture(lcdRear, 4, redCross)",
    "picture(lcdRear, 4, threadSpool)",
    "picture(kmtSensor, 4, redCross)",
    "picture(kmtSensor, 4, threadSpool)",
    "picture(footConnected, 4, redCross)",
    "picture(footConnected, 4, threadSpool)",
    "picture(close, 0, closeMark)",
    "picture(close, 2, closeMark)",
    "pedal(pedal, FootControlSensor, 105, 175, 0)",
    "scroll(presserFoot, multiplied(item(PresserFootPosition), 3.5))",
    "scroll(needleBar, multiplied(item(NeedleBar), 55))",
    "key(key4, 4)",
    "key(key1, 1)",
    "key(key3, 3)",
    "key(homeKey, 800)",
    "key(key2, 2)",
    "fabricPointer(fabric)",
};

}  // namespace

// Node names are plain strings that other places repeat: the wiring lines address widgets by them,
// nav entries name the menu deck, and CUIWinSimulation looks up "inset" for its display panel. The
// compiler does not notice a mismatch, so a renamed node has to be followed up in all of these.
const Description& simulationScreen()
{
    static const Description description{"simulation", kSegments, kLooks, kWiring, &simulationWords()};
    return description;
}

// Constructed during program start-up, and given the function rather than the description itself.
// Since the description and its vocabulary are function statics, they are built on first use and
// do not depend on the order in which source files are initialised.
const UICZorva::screens::CDescriptionRegistration kSimulationRegistration(&simulationScreen);

}  // namespace UICSimZorva
