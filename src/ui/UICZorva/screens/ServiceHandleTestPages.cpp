// The signal test cards for the handles, the speaker, the foot control and the USB host
// (cards 8 to 11 of the service test deck): "4b Buttons" (sub-mode 39), "4i Speaker" (32),
// "4d Foot Control" (41) and "4j USB Host Interface" (53).
//
// "4b" lights a connection lamp while its parameter (650, 676, 677) is set and a key lamp while
// its handle key is held (front keys 2, 3, 1, 4 and rear keys 7, 5, 0, 6, left to right). "4i"
// opens on "Start Speaker Test": a touch starts the test sound and turns to "Stop Speaker
// Test"; hiding that button (a touch, or leaving the page) stops the sound. "4d" starts its
// test when it shows and draws the pedal position (141) on the bar, 0 while the pedal kicks
// back, when the kick-back lamp turns green. "4j" starts and stops its test with the letter.
//
// Words of these cards:
//   models   keyState(i) a new key-state model of the key code; footPosition, footKickBack the
//            foot-control models over parameter 141
//   actions  playSound(i) play the sound number (10 starts the speaker test sound, 11 stops it);
//            without an audio output device the action does nothing
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include <string>

#include "ui/UICSrc/CUICSrcModelFootControl.h"
#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICUtil/CUIAudioOutputDevice.h"
#include "ui/UICUtil/CUIModelKeyState.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

constexpr LookDef kServiceHandleLooks[] = {
    // $1 the lamp's caption.
    {"handleConnectionLamp",
     "s0: frame 7, fill (255,255,128), label '$1' f2 (0,0,0) at C0/C0, back OFF at L0/C0*; "
     "s2: frame 7, fill (0,255,0), label '$1' f2 (0,0,0) at C0/C0, back ON at L0/C0*"},
    {"handleKeyLamp",
     "s0: frame 8, fill (255,255,128), label '$1' f4 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0; "
     "s2: frame 8, fill (0,255,0), label '$1' f4 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0"},
    {"handleFrame", "s0: frame 7, line (0,0,0)"},
    {"speakerStart",
     "s0: frame 4, fill (255,255,0), label 'Start Speaker Test' f5 (0,0,0) at C0/C0*; "
     "s2: frame 6, fill (0,255,0), label 'Start Speaker Test' f4 (0,0,0) at C0/C0"},
    {"speakerStop",
     "s0: frame 6, fill (128,255,255), label 'Stop Speaker Test' f5 (0,0,0) at C0/C0*; "
     "s2: frame 6, fill (0,255,0), label 'Stop Speaker Test' f4 (0,0,0) at C0/C0"},
    {"footBar",
     "s0: frame 2, line (0,0,0), value f5 (0,0,0) at C0/C0*; "
     "s2: frame 2, fill (255,255,128) alpha 2, line (255,255,128) alpha 2, value f4 (0,0,0) at C0/C0"},
    {"footKickBackLamp",
     "s0: frame 2, fill (255,255,128), value f4 (0,0,0) at C0/C0, back AS3-D1 at C0/C0; "
     "s2: frame 2, fill (0,255,0), value f4 (0,0,0) at C0/C0, back AS3-D1 at C0/C0; "
     "s4: frame 4, value f4 (0,0,0) at C0/C0"},
    // The start/stop letter of a test that shows its value while it runs: $1 the letter, $2 the
    // picture.
    {"signalStartStop",
     "s0: frame 4, fill (255,255,0), label '$1' f5 (34,106,255) at L7/T0*, back $2 at C0/C0; "
     "s2: frame 6, fill (0,255,255), label '$1' f5 (34,106,255) at L7/T0*, back $2 at C0/C0; "
     "s4: frame 4, label '$1' f4 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0"},
};


CUIFPresentationModel* makeHandleKeyState(CBuildContext& context, const CRef& ref)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    CUIFPresentationModel* model = window ? window->createModelKeyState(ref.args[0].toInt()) : nullptr;
    if (window && !model) context.fail("the window has no key-state models");
    return model;
}

CUIFPresentationModel* makeFootPosition(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? window->getModelFootControlPosition() : nullptr;
}

CUIFPresentationModel* makeFootKickBack(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? window->getModelFootControlKickBack() : nullptr;
}

// Plays through the device that exists when it runs, so a page built without a device still
// builds its buttons (and sounds once a device is there).
class CHandlePlaySound : public UICI::IUIAction {
public:
    explicit CHandlePlaySound(std::uint32_t sound) : m_sound(sound) {}
    using IUIAction::execute;
    void execute(float) override { UICUtil::CUIAudioOutputDevice::playSound(m_sound); }

private:
    std::uint32_t m_sound;
};

std::string checkHandleSound(const CRef& ref)
{
    const std::int32_t sound = ref.args[0].toInt();
    return sound >= 0 && sound <= 13 ? std::string() : "playSound: no sound number " + std::to_string(sound);
}

IUIFActionCB* makeHandlePlaySound(CBuildContext&, const CRef& ref)
{
    return new CHandlePlaySound(std::uint32_t(ref.args[0].toInt()));
}

constexpr std::int32_t kFootControlReads[] = {UICSrc::CFootControlAdapter::kPositionParameter};

constexpr CModelWord kServiceHandleModels[] = {
    {"keyState", "i", false, &makeHandleKeyState},
    {"footPosition", "", true, &makeFootPosition, nullptr, kFootControlReads},
    {"footKickBack", "", false, &makeFootKickBack, nullptr, kFootControlReads},
};

constexpr CActionWord kServiceHandleActions[] = {
    {"playSound", "i", &makeHandlePlaySound, &checkHandleSound},
};

// The key lamps of one handle pair inside its frame, left to right.
struct CHandleKeyLamp {
    int x;
    const char* label;
    int front;
    int rear;
};

constexpr CHandleKeyLamp kServiceHandleKeyLamps[] = {{9, "I", 2, 7}, {54, "II", 3, 5}, {112, "II", 1, 0}, {157, "I", 4, 6}};

const CServiceTestPage& serviceButtonsPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("buttonsPage", 39);
        p->title(1, "4b Buttons");
        p->ok(1, "buttonsOk");
        p->add(1, "buttonsFront", "panel", 18, 58, 205, 42, "model=param(650) look=handleConnectionLamp('Front connected')");
        p->add(1, "buttonsRear", "panel", 258, 58, 205, 42, "model=param(676) look=handleConnectionLamp('Rear connected')");
        for (const bool front : {true, false}) {
            const std::string side = front ? "Front" : "Rear";
            p->add(1, "buttons" + side + "Keys", "panel", front ? 18 : 258, 105, 205, 88, "status look=handleFrame");
            for (const CHandleKeyLamp& lamp : kServiceHandleKeyLamps) {
                const int key = front ? lamp.front : lamp.rear;
                p->add(2, "buttonsKey" + std::to_string(key), "panel", lamp.x, 22, 40, 40,
                       "model=keyState(" + std::to_string(key) + ") look=handleKeyLamp(" + lamp.label + ")");
            }
        }
        p->add(1, "buttonsSafety", "panel", 18, 199, 205, 42, "model=param(677) look=handleConnectionLamp('Safety Button')");
        p->esc(1, "buttonsEsc");
        return p;
    }();
    return *page;
}

// The deck's show action puts it back on the start card whenever the page shows; the card
// switches follow the buttons' own actions.
const CServiceTestPage& serviceSpeakerPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("speakerPage", 32);
        p->title(1, "4i Speaker");
        p->symbol(1, "i", "AUDIO_ON");
        p->ok(1, "speakerOk");
        p->add(1, "speakerDeck", "deck", 86, 128, 300, 46, "look=plain show=card(speakerDeck, 0)");
        p->add(2, "", "panel", 0, 0, 300, 46, "status look=plain");
        p->add(3, "speakerStart", "button", 0, 0, 300, 46, "look=speakerStart click=playSound(10)");
        p->add(2, "", "panel", 0, 0, 300, 46, "status look=plain");
        p->add(3, "speakerStop", "button", 0, 0, 300, 46, "look=speakerStop hide=playSound(11)");
        p->esc(1, "speakerEsc");
        return p;
    }();
    return *page;
}

const CServiceTestPage& serviceFootControlPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("footPage", 41, "look=plain show=startTest");
        p->title(1, "4d Foot Control");
        p->symbol(1, "d", "AS3-D");
        p->ok(1, "footOk");
        p->add(1, "footBar", "barGraph", 18, 117, 441, 58, "model=footPosition look=footBar");
        p->add(1, "footKickBack", "panel", 198, 184, 83, 58, "model=footKickBack look=footKickBackLamp");
        p->esc(1, "footEsc");
        return p;
    }();
    return *page;
}

const CServiceTestPage& serviceUsbHostPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("usbPage", 53);
        p->title(1, "4j USB Host Interface");
        p->ok(1, "usbOk");
        p->add(1, "usbStartStop", "valueButton", 198, 48, 90, 58, "model=startStop look=signalStartStop(j, AS5-J)");
        p->status(1, "usbStatus", 0, 220, 327, 46);
        p->esc(1, "usbEsc");
        return p;
    }();
    return *page;
}

std::vector<Segment> serviceHandleCards()
{
    return {serviceButtonsPage().segment(), serviceSpeakerPage().segment(), serviceFootControlPage().segment(),
            serviceUsbHostPage().segment()};
}

}  // namespace

const CServiceTestPages kServiceHandlePages(8, &serviceHandleCards, kServiceHandleLooks, kServiceHandleModels,
                                            kServiceHandleActions);

}  // namespace UICZorva::screens
