// How the encoder-window manager tells the minimum-time manager about its windows: a minimum
// time applied to a window, and a window becoming active (its first callback) or inactive.
#pragma once

namespace UMS {

class CManager2Encoder;

class CMinTimeCB {
public:
    virtual ~CMinTimeCB() = default;
    virtual void onNewTimeSet(CManager2Encoder* window) = 0;
    virtual void addWindow(CManager2Encoder* window) = 0;
    virtual void removeWindow(CManager2Encoder* window) = 0;
};

}  // namespace UMS
