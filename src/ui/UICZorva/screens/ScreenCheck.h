// The start-up check of the screens: every registered description is read and checked
// (ScreenCompiler.h), with the message names its actions send asked of the message factory.
// Each problem is an Error trace on the "UICZorva" channel; one Info line gives the number of
// descriptions checked and of problems found. A description with problems is never built, so
// a fault shows here at start rather than as a missing screen later. Run by the program entry
// once the classes are registered.
#pragma once

#include <cstddef>

namespace UICZorva::screens {

// The number of problems found.
std::size_t checkScreenDescriptions();

}  // namespace UICZorva::screens
