// What a UI confirmation token tells when the request it stands for is complete.
#pragma once

namespace UICI {

class IUIConfirmationCB {
public:
    virtual ~IUIConfirmationCB();
    virtual void onUIConfirmDone() = 0;
    virtual void onUIConfirmFailed() = 0;
};

}  // namespace UICI
