// The accessory on a UART ("AccessoryOutputPoint"): the UART attributes and "Port"
// (UnsignedInteger), the TCP port of the accessory's end; the registry value "Port" (32 bits)
// under "Software\Halvorn\Qel\PFE\Accessory" takes its place when it is set. The emulator has
// no accessory of its own: a peer that connects to 127.0.0.1 on that port plays it
// (CAccessoryEnd), from the first time the machine switches the point on. Its value is 0.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "emulator/PFE/CUartOutputPoint.h"

namespace PFE {

class CAccessoryEnd;

class CAccessoryOutputPoint : public CUartOutputPoint {
    QEL_EXPRESSION_TYPE("AccessoryOutputPoint");

    static constexpr const char* settingsKey = "Software\\Halvorn\\Qel\\PFE\\Accessory";

    CAccessoryOutputPoint();
    ~CAccessoryOutputPoint() override;

    void resolve() override;
    double compute() override { return 0.0; }
    // The first one opens the accessory's end.
    bool enable() override;

    // The port the end is meant to listen on, and the end once open (null before).
    std::uint16_t getPort() const { return m_port; }
    CAccessoryEnd* getEnd() const { return m_end.get(); }

protected:
    void onWritten(std::int32_t length) override;
    void onRead(std::int32_t answer) override;

private:
    std::uint16_t m_port = 0;
    std::unique_ptr<CAccessoryEnd> m_end;
    std::mutex m_endLock;
};

}  // namespace PFE
