// What the self-opening windows take from the audio feedback and the trace snapshot: the key
// click on opening, and the exception window's trace log (made and created with the window,
// terminated with it; none while the trace log does not exist).
#pragma once

namespace UICUtil {

class CUITraceLog;

void playWindowKeyClick();
CUITraceLog* newWindowTraceLog();
void endWindowTraceLog(CUITraceLog* log);

}  // namespace UICUtil
