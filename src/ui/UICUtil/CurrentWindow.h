// Where the display's own windows open and how they go: the current window is the display thing
// of the installed window manager (the kit's root without one); a content closes through the
// kit's queue (its dialog takes the close when the queue is next served), or at once when it
// was never placed.
#pragma once

class PegThing;

namespace UICUtil {

PegThing* currentWindow();
void closeContent(PegThing* content);

}  // namespace UICUtil
