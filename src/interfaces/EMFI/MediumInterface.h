// The external medium (memory stick): the notification that one was inserted or removed,
// whose last value the class keeps (false before the first), the manager of the medium device
// (none is installed in this system) and the script command that asks the device for its
// loop-back test.
#pragma once

#include "commands/CMDI/CommandClass.h"
#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"
#include "system/SYMI/TManagerInterface.h"

namespace EMFI {

class CMsgEMFMediumNotification : public MSGI::TMessage<CMsgEMFMediumNotification> {
    QEL_MESSAGE(CMsgEMFMediumNotification);

    CMsgEMFMediumNotification() = default;
    explicit CMsgEMFMediumNotification(bool inserted) : m_inserted(inserted) {}
    bool getInserted() const { return m_inserted; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Inserted", m_inserted); }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    static bool getLastInserted() { return s_inserted.get(); }

private:
    bool m_inserted = false;

    static inline MSGI::TValueCache<CMsgEMFMediumNotification, bool> s_inserted{false};
};

// The external-medium device, as far as this system asks it.
class IMediumDevice {
public:
    virtual ~IMediumDevice() = default;
    // Whether the loop-back test passed.
    virtual bool checkLoopBack() = 0;
};

class IEmfMGR : public SYMI::TManagerInterface<IEmfMGR> {
public:
    static constexpr const char* code = "EMF";

    // Installs the manager like setInstance, without registering it with the system manager.
    static void setInstanceUnregistered(IEmfMGR* manager) { installUnregistered(manager); }

    virtual IMediumDevice* getMediumDevice() = 0;
};

// Successful when the medium device's loop-back test passes; failed without a manager or device.
class CCmdEMFCheckLoopBack : public CMDI::TCmd<CCmdEMFCheckLoopBack> {
    QEL_COMMAND(CCmdEMFCheckLoopBack);

    void serialize(SERI::ISerContext&) override {}

    void execute() override;
};

}  // namespace EMFI
