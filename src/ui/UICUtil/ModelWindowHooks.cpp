#include "ui/UICUtil/ModelWindowHooks.h"

namespace UICUtil {

// The audio feedback's key click (sound event 0) goes here.
void playWindowKeyClick() {}

// The exception window's trace log: new CUITraceLog, created, goes here.
CUITraceLog* newWindowTraceLog()
{
    return nullptr;
}

void endWindowTraceLog(CUITraceLog*) {}

}  // namespace UICUtil
