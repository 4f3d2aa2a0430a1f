// The classes of the display's message interface that can be made by name.
#pragma once

namespace UICI {

void registerUICIClasses();

}  // namespace UICI
