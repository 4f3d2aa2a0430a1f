// The size of the machine's display, which the main application gives the host window before
// it opens; until the main application exists, the program entry sets it through this.
#pragma once

namespace UICZorva {

// 480 x 272.
void setMainDisplaySize();

}  // namespace UICZorva
