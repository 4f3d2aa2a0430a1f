// Where the display's own windows open and how they go: the current window is the display thing
// of the installed window manager (the kit's root without one); a content closes through the
// kit's queue (its dialog takes the close when the queue is next served), or at once when it
// was never placed. A content shown modeless goes into a dialog placed in a window.
#pragma once

class PegThing;

namespace UICUtil {

PegThing* currentWindow();
void closeContent(PegThing* content);
// The content when it is shown; without a window (or content) it is destroyed and the answer is
// null.
PegThing* showModeless(PegThing* content, PegThing* window);

}  // namespace UICUtil
