// The test probe of the simulator window, made only when the environment variable
// QEL_SIMULATOR_PROBE is "1": a PC tool (or a test) sends CMsgSimProbeDump with a number N and
// the probe writes the whole 978 x 900 surface as it stands to "SimulatorDumps\surface-N.png"
// in the data root, then traces "Surface dump written: <path>". It is also the spy of what the
// window's controls send, which no PC tool can subscribe to (change requests and key states go
// only to the receivers of their item or key): each change request of an item the window
// changes is traced "Simulator request <item> <value>", each state of the window's keys
// "Simulator key <code> <0|1>". Pointer input at surface coordinates needs no probe:
// CMsgPDCPointingStateChanged from the PC link reaches the host window as the mouse does.
// Without the switch none of this exists.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "interfaces/KICI/KeyMessages.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace UICSimZorva {

class CMsgSimProbeDump : public MSGI::TMessage<CMsgSimProbeDump> {
    QEL_MESSAGE(CMsgSimProbeDump);

public:
    CMsgSimProbeDump() = default;
    explicit CMsgSimProbeDump(std::int32_t number) : m_number(number) {}
    std::int32_t getNumber() const { return m_number; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Number", m_number); }

private:
    std::int32_t m_number = 0;
};

class CSimulatorProbe : public CMsgSimProbeDump::CMsgSimProbeDumpReceiver,
                        public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueReceiver,
                        public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver {
public:
    static constexpr const char* kSwitch = "QEL_SIMULATOR_PROBE";
    static constexpr const char* kFolder = "SimulatorDumps";

    // Whether the test switch is on.
    static bool isEnabled();
    // The data-root path of dump N.
    static std::string dumpPath(std::int32_t number);
    CSimulatorProbe();
    ~CSimulatorProbe() override;

    // Writes the surface (a negative number writes nothing).
    void receive(const CMsgSimProbeDump& message) override;
    void receive(std::string itemId, double value) override;
    void receive(const KICI::CMsgKICKeyStateChanged& message) override;
};

}  // namespace UICSimZorva
