// The machine observer: the machine controller's counter of stitches and working time. For now
// it holds only its configuration, the stored object "MAC_CMachineObserver"
// ("StoreCountersAtPowerdown", true by default), takes part in the manager's steps and keeps the
// run mode that was entered last; the counting comes with the stitch counter.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/OXF/OMReactive.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace MAC {

class CMachineObserver : public OXF::OMReactive {
public:
    class CConfiguration : public SERI::IComplexType {
    public:
        static constexpr const char* kClassName = "MAC_CMachineObserver";

        const char* getName() const override { return kClassName; }
        std::uint16_t getObjectId() const override { return m_objectId; }
        void setObjectId(std::uint16_t id) override { m_objectId = id; }
        void serialize(SERI::ISerContext& context) override;

        bool storeCountersAtPowerdown = true;

    private:
        std::uint16_t m_objectId = 1;
    };

    // On the machine controller's thread (null is a failed check).
    explicit CMachineObserver(OXF::OMThread* thread);

    bool resolveRelations() { return true; }
    // Loads the configuration; with an EEPROM device the answer is true whatever the load gave.
    bool readConfiguration();
    // Starts the behaviour; a failed start fails the token.
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    // The token is let go once the observer has taken the event.
    void prepareTerminate(const SYMI::CConfirmationTokenPtr& token);
    void setRunMode(std::int32_t runMode) { m_runMode.store(runMode); }

    std::int32_t getRunMode() const { return m_runMode.load(); }
    const CConfiguration& getConfiguration() const { return m_configuration; }

protected:
    int rootTakeEvent() override;

private:
    CConfiguration m_configuration;
    std::atomic<std::int32_t> m_runMode{-1};
};

}  // namespace MAC
