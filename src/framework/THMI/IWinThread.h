// The holder of the window thread "WinThread", on which the display runs. The program entry
// installs one holder; the thread manager asks it for the thread of every owner that runs on
// the window thread.
#pragma once

namespace OXF {
class OMThread;
}

namespace THMI {

class IWinThread {
public:
    virtual ~IWinThread();

    // The window thread, created on first request; null once it has been ended.
    virtual OXF::OMThread* getWindowThread() = 0;
    virtual void endWindowThread() = 0;

    // Installs the holder (taking it over); a failed check when one is installed or it is null.
    static void setInstance(IWinThread* holder);
    // The installed holder; a failed check when none is installed.
    static IWinThread& getInstance();
    // The installed holder or null.
    static IWinThread* findInstance();
    // Ends the window thread through the holder, deletes the holder and clears the slot; a
    // failed check when none is installed.
    static void endInstance();
};

}  // namespace THMI
