// The picture menus "3 Sensors" and "5 Motors" of the service window (cards 8 and 9 of the
// service menu deck): the machine's picture under translucent lettered tiles, each entering
// the service sub-mode that tests its part, and ESC back to the main menu.
#pragma once

#include <span>
#include <vector>

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

// The rows of cards 8 and 9, at the menu deck's card depth.
std::vector<Segment> serviceSensorMenuSegments();
std::span<const LookDef> serviceSensorMenuLooks();

}  // namespace UICZorva::screens
