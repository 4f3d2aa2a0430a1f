/*
 * Subscribes to a fixed set of emulator items and key codes, turns what arrives for them into
 * trace lines, and on request saves the display surface as a PNG. The constructor does the
 * subscribing, so afterwards the receive overloads are driven by messages alone. They keep no
 * state between calls; a dump takes its number from the request and its pixels from the screen as
 * it is at that moment.
 */
#include "ui/UICSimZorva/CSimulatorProbe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "platform/peg/PegPngConvert.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "ui/UICSim/TraceChannel.h"

namespace UICSimZorva {

QEL_DEFINE_MESSAGE(CMsgSimProbeDump);

namespace {

constexpr const char* kSpiedItems[] = {"SCKeySenseActive",  "BobbinWinderSwitch",      "FootControlSensor",
                                       "FrontHandleConnected", "LCDRearSense",          "AttachedPresserFootType",
                                       "FootControlSensorConnected", "FabricPositionX", "FabricPositionY",
                                       "BobbinWinderFillLevel", "PresserFootLifted"};
// These are the codes that the key wiring in SimulationScreen.cpp sends. A key added there is
// traced only if its code is added here too.
constexpr std::int32_t kSpiedKeys[] = {1, 2, 3, 4, 800};

}  // namespace

CSimulatorProbe::CSimulatorProbe()
{
    for (const char* item : kSpiedItems) observeItem(item, true);
    for (const std::int32_t key : kSpiedKeys) registerKeyCode(key, true, false);
}

CSimulatorProbe::~CSimulatorProbe()
{
    for (const std::int32_t key : kSpiedKeys) registerKeyCode(key, false, false);
}

void CSimulatorProbe::receive(std::string itemId, double value)
{
    // Six significant digits without trailing zeros: 1.0 becomes 1 and 0.123456789 becomes
    // 0.123457. Even a text like -1.23457e-308 fits the buffer easily.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    QEL_TRACE(UICSim::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Simulator request ", itemId, " ", text);
}

void CSimulatorProbe::receive(const KICI::CMsgKICKeyStateChanged& message)
{
    QEL_TRACE(UICSim::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Simulator key ", message.getKeyCode(), " ",
              message.getKeyPressed() ? 1 : 0);
}

bool CSimulatorProbe::isEnabled()
{
    const char* value = std::getenv(kSwitch);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::string CSimulatorProbe::dumpPath(std::int32_t number)
{
    return std::string(kFolder) + "\\surface-" + std::to_string(number) + ".png";
}

void CSimulatorProbe::receive(const CMsgSimProbeDump& message)
{
    PegScreen* screen = PegThing::Screen();
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    // A request that fails one of these tests is dropped without a trace line, so the sender gets
    // no sign of it.
    if (message.getNumber() < 0 || screen == nullptr || files == nullptr) return;
    // The screen keeps one row more than the window shows.
    const std::int32_t width = screen->GetXRes();
    const std::int32_t height = screen->GetYRes() - 1;
    std::vector<std::uint8_t> png;
    // A screen of a single row has nothing left to encode. Leaving here also keeps the folder from
    // being made for a failed encoding.
    if (height <= 0 || !PegEncodePng(screen->GetDisplayRow(0), width, height, width, png)) return;
    const std::string path = dumpPath(message.getNumber());
    files->createFolder(kFolder);
    // The string is built from an iterator pair because PNG data contains zero bytes, at which a C
    // string would end.
    if (!FSAI::replaceFileBytes(path, std::string(png.begin(), png.end()))) {
        QEL_TRACE(UICSim::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The surface dump ", path,
                  " cannot be written");
        return;
    }
    QEL_TRACE(UICSim::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Surface dump written: ", path);
}

}  // namespace UICSimZorva
