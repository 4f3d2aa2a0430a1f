// The actuator and interface cards of the service test deck: "6d Thread Clamping magnet"
// (sub-mode 86), "6h Calibrate Presser Foot Height" (97), "5b PFP" (76), "4e Interface
// Automotion" (58), "4n Channel Lock" (163) and "4o Laser Test" (164).
//
// On "6d", "6h" and "5b" the letter key starts a stopped test and stops a running one (the
// key's look follows the machine's answer, not the click); the status line shows the test
// script's text. "6h" saves the calibration's changes with OK and drops them (TEMP cleared)
// with ESC; "5b" hides OK and ESC while its test runs. "4e" starts its test each time it
// shows and lights a lamp for each interface signal; "4n" switches the two channel locks.
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include "ui/UICZorva/screens/ScreenBuilder.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kServiceActuatorLooks[] = {
    // $1 the note's text.
    {"actuatorTestNote", "s0: frame 7, fill (255,255,128), label '$1' f5 (0,0,0) at C0/C0*"},
    {"actuatorTestClampKey",
     "s0: frame 4, fill (255,255,0), label 'd' f5 (34,106,255) at L7/T0*, back AS4-N at C0/C0; "
     "s2: frame 6, fill (0,255,255) alpha 2, label 'd' f5 (34,106,255) at L7/T0*, back AS4-N at C0/C0; "
     "s4: frame 4, label 'd' f4 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0"},
    {"actuatorTestHeightKey",
     "s0: frame 4, fill (255,255,0), label 'h' f5 (0,128,255) at L7/T0*, back SRC_3G at C0/C0; "
     "s2: frame 6, fill (128,255,255), label 'h' f5 (34,106,255) at L7/T0*, back SRC_3G at C0/C0"},
    {"actuatorTestPfpKey",
     "s0: frame 4, fill (255,255,0), label 'b' f5 (34,106,255) at L7/T0*, back PFP at C0/C0; "
     "s2: frame 6, fill (0,255,255), label 'b' f5 (34,106,255) at L7/T0*, back PFP at C0/C0"},
    // $1 the signal's name.
    {"actuatorTestSignal",
     "s0: frame 7, fill (255,255,128), label '$1' f2 (0,0,0) at C0/C0*, content OFF at L6/C0*; "
     "s2: frame 7, fill (0,255,0), label '$1' f2 (0,0,0) at C0/C0, content ON at L6/C0*"},
    {"actuatorTestPlugTile",
     "s0: frame 2, fill (255,255,0), label 'e' f5 (34,106,255) at L7/T0*, back SRC_LVPLUG at C0/C0; "
     "s4: frame 4, label 'e' f4 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0"},
    // $1 the lock's picture.
    {"actuatorTestLockKey",
     "s0: frame 4, fill (255,255,128), back $1 at C0/C0; s2: frame 6, fill (0,255,0), back $1 at C0/C0"},
    {"actuatorTestLaserNote", "s0: frame 2, label 'Attach Laser and check if it is working' f4 (0,0,0) at C0/C0"},
};

const CServiceTestPage& actuatorTestClampPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("clampMagnetPage", 86);
        p->add(1, "clampMagnetKey", "valueButton", 198, 48, 90, 58, "model=startStop look=actuatorTestClampKey");
        p->add(1, "", "panel", 18, 131, 441, 58, "look=actuatorTestNote('Toggle thread clamping magnet')");
        p->title(1, "6d Thread Clamping magnet");
        p->ok(1, "clampMagnetOk");
        p->status(1, "clampMagnetStatus", 0, 220, 327, 46);
        p->esc(1, "clampMagnetEsc");
        return p;
    }();
    return *page;
}

const CServiceTestPage& actuatorTestFootHeightPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("footHeightPage", 97);
        p->title(1, "6h Calibrate Presser Foot Height");
        p->ok(1, "footHeightOk", false, "click=applyAndSave");
        p->add(1, "", "panel", 18, 131, 441, 58, "look=actuatorTestNote('Attach Standard Foot 9T')");
        p->status(1, "footHeightStatus", 0, 219, 328, 47);
        p->add(1, "footHeightKey", "valueButton", 198, 48, 83, 58, "model=startStop look=actuatorTestHeightKey");
        p->esc(1, "footHeightEsc", false, "click=clearTemp");
        return p;
    }();
    return *page;
}

const CServiceTestPage& actuatorTestPfpPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("pfpMotorPage", 76);
        p->title(1, "5b PFP");
        p->ok(1, "pfpMotorOk", true);
        p->add(1, "pfpMotorKey", "valueButton", 198, 48, 90, 58, "model=startStop look=actuatorTestPfpKey");
        p->add(1, "", "panel", 18, 130, 441, 58, "look=actuatorTestNote('Presser Foot Pressure Stepping Motor')");
        p->status(1, "pfpMotorStatus", 0, 222, 327, 44);
        p->esc(1, "pfpMotorEsc", true);
        return p;
    }();
    return *page;
}

const CServiceTestPage& actuatorTestInterfacePage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("interfacePage", 58, "look=plain show=startTest");
        p->title(1, "4e Interface Automotion");
        p->esc(1, "interfaceEsc");
        p->add(1, "interfaceUart", "panel", 17, 124, 140, 58, "model=param(697) look=actuatorTestSignal(UART)");
        p->add(1, "interfaceIo", "panel", 171, 124, 140, 58, "model=param(698) look=actuatorTestSignal(IO)");
        p->add(1, "interfaceFc", "panel", 324, 124, 140, 58, "model=param(699) look=actuatorTestSignal(FC)");
        p->add(1, "interfaceTile", "panel", 198, 48, 90, 58, "model=startStop look=actuatorTestPlugTile");
        p->ok(1, "interfaceOk");
        return p;
    }();
    return *page;
}

const CServiceTestPage& actuatorTestChannelLockPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("channelLockPage", 163);
        p->title(1, "4n Channel Lock");
        p->ok(1, "channelLockOk");
        p->add(1, "channelLockX", "valueButton", 192, 175, 100, 44, "model=param(688) look=actuatorTestLockKey(SRC_CHANNELLOCK_X)");
        p->add(1, "channelLockY", "valueButton", 192, 120, 100, 44, "model=param(689) look=actuatorTestLockKey(SRC_CHANNELLOCK_Y)");
        p->symbol(1, "n", "SRC_CHANNELLOCK");
        p->esc(1, "channelLockEsc");
        return p;
    }();
    return *page;
}

const CServiceTestPage& actuatorTestLaserPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("laserPage", 164);
        p->title(1, "4o Laser Test");
        p->ok(1, "laserOk");
        p->symbol(1, "o", "SRC_LASER");
        p->add(1, "", "panel", 18, 115, 447, 86, "look=actuatorTestLaserNote");
        p->esc(1, "laserEsc");
        return p;
    }();
    return *page;
}

std::vector<Segment> actuatorTestCards()
{
    return {actuatorTestClampPage().segment(),     actuatorTestFootHeightPage().segment(), actuatorTestPfpPage().segment(),
            actuatorTestInterfacePage().segment(), actuatorTestChannelLockPage().segment(), actuatorTestLaserPage().segment()};
}

const CServiceTestPages kServiceActuatorPages(25, &actuatorTestCards, kServiceActuatorLooks);

}  // namespace

}  // namespace UICZorva::screens
