// Input pollers: sample one input every PollingRate milliseconds on the poller's thread and
// tell the owner (IInputPollerCB) of the value on every start and of every change after it.
// CDigitalInputPoller reports any change; CAnalogInputPoller only a change from the last
// reported value by more than Discriminator (read with FilterCount).
//
//     poller = new CDigitalInputPoller(20, this, input, thread);
//     poller->init(token);     // in the owner's initialise step: the input's startup
//     poller->start(); ... poller->stop();
//     poller->deinit(token);   // at shut-down; delete it once it is de-initialised
//
// States: Working (Idle, Running) and Deinitialized, which is final. Running enables the
// input, reads and reports it, and runs the timer; leaving it stops the timer and disables the
// input. A bad configuration, a null argument, a failed read and a deletion outside
// Deinitialized are failed checks.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMReactive.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IAnalogInput;
class IDigitalInput;
class IIOPoint;
}  // namespace IOPI

namespace UHDI {
class IInputPollerCB;
}

namespace UHD {

class CInputPoller : public OXF::OMReactive, public SERI::IComplexType {
public:
    enum class EState { Idle, Running, Deinitialized };

    ~CInputPoller() override;

    void init(SYMI::CConfirmationTokenPtr token);
    void start();
    void stop();
    void deinit(SYMI::CConfirmationTokenPtr token);

    std::int32_t getLastValue() const { return m_lastValue; }
    std::uint32_t getPollingRate() const { return m_pollingRate; }
    EState getState() const { return m_state; }
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

protected:
    CInputPoller(std::uint32_t pollingRate, UHDI::IInputPollerCB* callback, IOPI::IIOPoint* input,
                 OXF::OMThread* thread);

    virtual bool read(std::int32_t& value) = 0;
    virtual bool isChange(std::int32_t value) const = 0;
    // Further checks of init.
    virtual void checkConfiguration() const {}
    int processEvent(OXF::IOxfEvent* event) override;

    std::uint32_t m_pollingRate;

private:
    class CTimer;

    void enterRunning();
    void leaveRunning();
    void onTick();

    std::int32_t m_lastValue = 0;
    std::uint16_t m_objectId = 0;
    UHDI::IInputPollerCB* m_callback;
    IOPI::IIOPoint* m_point;
    EState m_state = EState::Idle;
    // Made on the poller's thread at the first start.
    std::unique_ptr<CTimer> m_timer;
};

class CDigitalInputPoller : public CInputPoller {
public:
    CDigitalInputPoller(std::uint32_t pollingRate, UHDI::IInputPollerCB* callback, IOPI::IDigitalInput* input,
                        OXF::OMThread* thread);
    CDigitalInputPoller(UHDI::IInputPollerCB* callback, IOPI::IDigitalInput* input, OXF::OMThread* thread)
        : CDigitalInputPoller(0, callback, input, thread)
    {
    }
    const char* getName() const override { return "UHD::CDigitalInputPoller"; }
    void serialize(SERI::ISerContext& c) override;
    IOPI::IDigitalInput* getInput() const { return m_input; }

private:
    bool read(std::int32_t& value) override;
    bool isChange(std::int32_t value) const override { return value != getLastValue(); }

    IOPI::IDigitalInput* m_input;
};

class CAnalogInputPoller : public CInputPoller {
public:
    CAnalogInputPoller(std::uint32_t pollingRate, std::uint16_t filterCount, std::uint32_t discriminator,
                       UHDI::IInputPollerCB* callback, IOPI::IAnalogInput* input, OXF::OMThread* thread);
    CAnalogInputPoller(UHDI::IInputPollerCB* callback, IOPI::IAnalogInput* input, OXF::OMThread* thread)
        : CAnalogInputPoller(0, 0, 0, callback, input, thread)
    {
    }
    const char* getName() const override { return "UHD::CAnalogInputPoller"; }
    void serialize(SERI::ISerContext& c) override;
    std::uint32_t getDiscriminator() const { return m_discriminator; }
    std::uint16_t getFilterCount() const { return m_filterCount; }
    IOPI::IAnalogInput* getInput() const { return m_input; }

private:
    bool read(std::int32_t& value) override;
    // |last - value| as a 32-bit difference, above the discriminator.
    bool isChange(std::int32_t value) const override;
    void checkConfiguration() const override;

    std::uint16_t m_filterCount;
    std::uint32_t m_discriminator;
    IOPI::IAnalogInput* m_input;
};

}  // namespace UHD
