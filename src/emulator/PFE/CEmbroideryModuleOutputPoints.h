// The two embroidery modules on their UARTs. Every write is one command, chosen by its first
// byte; a module that is not connected answers nothing.
//
// "EmbroideryModuleVXOutputPoint" (inputs "Connected", "HoopType", "EFControl"; its value is
// EFControl): a byte protocol with XOR checksums. It reports the frame position and the hoop
// (codes 15, 13, 10, 9, 5, 4; any other 0). A move ("D" or "M" with x and y, 16 bits each, high
// byte first) answers 06 after 50 ms and the move reply after 150 ms while EFControl is 0;
// otherwise the reply waits until a computation finds EFControl at 0 and is sent 50 ms after
// it (again after every such computation). Delayed replies come from the emulator's thread,
// never from under a lock. Commands too short for their bytes, "U" and "L" commands outside
// the table get no answer.
//
// "EmbroideryModuleANSOutputPoint" (inputs "Connected", "FreearmAttached", "HoopType",
// "EFControl", the last read for nothing; its value is 0): a character protocol. "RK70" is
// answered "RK70OE"; the hoop (codes 15, 13, 11, 9, 7, 5; any other 0) is reported with bit
// 0x40, and 0x80 while the free arm is attached; "D" answers 06 and, while the drive's last
// state is 0, a second 06 100 ms later. A command while not connected ends the module mode.
// Commands outside the table get no answer.
#pragma once

#include <cstdint>

#include "emulator/PFE/CUartOutputPoint.h"

namespace PFE {

class CEmbroideryModuleVXOutputPoint : public CUartOutputPoint {
    QEL_EXPRESSION_TYPE("EmbroideryModuleVXOutputPoint");

    void resolve() override;
    double compute() override;

    std::int32_t getFrameX() const { return m_frameX; }
    std::int32_t getFrameY() const { return m_frameY; }

protected:
    void onWritten(std::int32_t length) override;

private:
    void handle(const Bytes& command);
    void move(const Bytes& command, std::uint8_t letter, std::size_t zeros);
    void identity(std::uint8_t n);

    CExpression* m_connected = nullptr;
    CExpression* m_hoopType = nullptr;
    CExpression* m_efControl = nullptr;
    std::int32_t m_frameX = 0;
    std::int32_t m_frameY = 0;
    // Changed under the writer's lock, read under the expression lock: its own lock.
    std::mutex m_moveLock;
    Bytes m_pendingMoveReply;
};

class CEmbroideryModuleANSOutputPoint : public CUartOutputPoint {
    QEL_EXPRESSION_TYPE("EmbroideryModuleANSOutputPoint");

    void resolve() override;
    double compute() override { return 0.0; }

    bool isModuleMode() const { return m_moduleMode; }

protected:
    void onWritten(std::int32_t length) override;

private:
    void handle(const Bytes& command);
    void hoopReply();

    CExpression* m_connected = nullptr;
    CExpression* m_freearmAttached = nullptr;
    CExpression* m_hoopType = nullptr;
    CExpression* m_efControl = nullptr;
    std::uint8_t m_hoopByte = 0;
    bool m_moduleMode = false;
};

}  // namespace PFE
