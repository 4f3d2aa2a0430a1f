// How the shared window adapters put their content on the display: the current window is the
// display thing of the installed window manager (else the kit's root); a content is shown
// modeless in a dialog placed into a window, and closed by asking its dialog to go, which
// takes effect when the kit's queue is next served.
#pragma once

class PegThing;

namespace UICUtil {

class CUIWinContent {
public:
    // Null when neither is there.
    static PegThing* currentWindow();
    // The content when it is shown; without a window it is deleted and the answer is null.
    static PegThing* showModeless(PegThing* content, PegThing* window);
    // A content outside any dialog is destroyed at once.
    static void close(PegThing* content);
};

}  // namespace UICUtil
