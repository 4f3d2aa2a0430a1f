#include "ui/UICZorva/screens/ServiceSensorPages.h"

namespace UICZorva::screens {

namespace {

// The tiles show 102/255 of the machine picture through their grey fill. $1 the letter, $2
// the picture.
constexpr LookDef kSensorMenuLooks[] = {
    {"machinePicture", "s0: frame 1, fill (255,255,255), back ZORVAVORNESENSOR at C0/C0"},
    {"sensorTile", "base menuTile; s0: fill (192,192,192) alpha 102"},
    {"sensorRightTile", "base sensorTile; s0: back $2 at R0/C0"},
    {"sensorFilledTile", "base sensorRightTile; s2: fill (255,255,0)"},
    {"motorTile", "base sensorTile; s0: label '$1' f5 (34,106,255) at L3/T0*; s2: line -"},
};

// Card 8, "3 Sensors", then card 9, "5 Motors": each page asks for idle when it shows, as every
// menu page does; its ESC comes right after its panel.
constexpr Node kSensorMenus[] = {
    {0, "sensorsPage", "panel", 0, 0, 480, 272, "status look=machinePicture show=srcMode(1)"},
    {1, "sensorsBack", "button", 402, 222, 60, 44, "look=steadyBack"},
    {1, "sensors_a", "button", 93, 136, 90, 52, "look=sensorFilledTile(a, SENSOR_LOWER_SWIVEL) click=srcMode(42)"},
    {1, "sensorsTitle", "panel", 2, 2, 120, 30, "look=title('3 Sensors')"},
    {1, "sensors_g", "button", 233, 10, 90, 52, "look=sensorRightTile(g, BOBBIN) click=srcMode(45)"},
    {1, "sensors_b", "button", 214, 174, 90, 52, "look=sensorFilledTile(b, FOOTPRESS) click=srcMode(62)"},
    {1, "sensors_f", "button", 85, 38, 90, 52, "look=sensorTile(f, AS4-H) click=srcMode(48)"},
    {0, "motorsPage", "panel", 0, 0, 480, 272, "status look=machinePicture show=srcMode(1)"},
    {1, "motorsBack", "button", 402, 222, 60, 44, "look=steadyBack"},
    {1, "motors_c", "button", 106, 73, 83, 52, "look=motorTile(c, TT) click=srcMode(74)"},
    {1, "motors_f", "button", 252, 11, 83, 52, "look=motorTile(f, SPU) click=srcMode(84)"},
    {1, "motorsTitle", "panel", 2, 2, 120, 30, "look=title('5 Motors')"},
    {1, "motors_b", "button", 216, 152, 83, 52, "look=motorTile(b, PFP) click=srcMode(76)"},
};

}  // namespace

std::vector<Segment> serviceSensorMenuSegments() { return {{kSensorMenus, 3}}; }

std::span<const LookDef> serviceSensorMenuLooks() { return kSensorMenuLooks; }

}  // namespace UICZorva::screens
