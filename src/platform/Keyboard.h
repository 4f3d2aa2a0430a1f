// The PC keyboard's modifier state that the machine reads without a window of its own: whether
// a Ctrl key is held. The window thread reports each change of the real key
// (setCtrlKeyHeld(true) on the press of either Ctrl key, false on the release of the last);
// the command line can hold it from the start, for runs without a window. Any thread may read it.
#pragma once

namespace host {

void setCtrlKeyHeld(bool held);
bool isCtrlKeyHeld();

}  // namespace host
