// Whether the main drive may run, from the upper-shaft security's CMsgUSSSet: value 1 while the
// last delivered message activated it, else 0; enabled exactly while the value is 0, so widgets
// that must not be used while the machine sews bind their enabled flag to it. Every message
// notifies the observers. One instance, made by the first getInstance on the window thread.
#pragma once

#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelMaindriveRunning : public UIF::CUIFValueModel, public USSI::CMsgUSSSet::CMsgUSSSetReceiver {
public:
    // A second instance is a failed check.
    CUIModelMaindriveRunning();
    ~CUIModelMaindriveRunning() override;

    // The instance, made on the first call (it holds one reference to itself).
    static CUIModelMaindriveRunning* getInstance();
    // Gives back that reference (the model goes once nobody else holds it); for the end of the
    // UI and for tests.
    static void destroyInstance();

    float getValue() override;
    float getNumericValue() override { return getValue(); }
    float getMax() override { return 1.0f; }
    bool isEnabled() override { return getValue() == 0.0f; }
    void receive(const USSI::CMsgUSSSet& message) override;

private:
    static inline CUIModelMaindriveRunning* s_instance = nullptr;
    // Whether the instance still holds its own reference.
    static inline bool s_held = false;
};

}  // namespace UICUtil
