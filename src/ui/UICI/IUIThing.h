// The life cycle of the UI's things as the UI manager drives its root, the main application:
// create, loadParameters and connect answer whether they worked; initialize and deinitialize
// confirm through the token they are given (keeping a copy keeps the step open). A thing that
// can run (IUIBehavior) is started on a thread and then started.
//
// This is the part the manager base needs; the defaults are those of a thing without children.
#pragma once

#include "ui/UICI/CUIConfirmationToken.h"

namespace OXF {
class OMThread;
}

namespace UICI {

class IUIThing {
public:
    virtual ~IUIThing();
    virtual bool create();
    virtual void deinitialize(CUIConfirmationTokenPtr token);
    virtual void initialize(CUIConfirmationTokenPtr token);
    virtual bool loadParameters();
    virtual bool connect();
    virtual void terminate();
};

class IUIBehavior : public IUIThing {
public:
    // Whether its statechart (and those it contains) started on the thread.
    virtual bool startOnThread(OXF::OMThread* thread) = 0;
    virtual void start() = 0;
};

}  // namespace UICI
