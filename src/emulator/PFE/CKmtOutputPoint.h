// The optical sensor foot of the stitch regulator on its UART ("KmtOutputPoint"): the UART
// attributes, and the inputs "Connected", "PositionX", "PositionY", "ResolutionX",
// "ResolutionY" and "Behavior" (read for nothing). Its value is the LED (0 or 1).
//
// Every write is one command: the bytes up to the first zero byte are its text; the set-LED
// ("l"), set-address (0x40) and fill ("M") commands are known by their first byte and read
// their raw bytes. The foot starts in its bootloader; "Z" starts the application, "P" goes back.
// The application answers its identity, resolution, LED and movement commands; "1" starts a
// measurement, which sends the frame 's', dx, dy (lowest bytes of the increments) every 10 ms
// from the emulator's thread until "0", "J", a disable of the point or a tick while the foot
// is not connected. The bootloader fills a page buffer (at most 4096 bytes; more is refused
// with NAK and an Error line) and reads it back with "R" (0xFF past its end); the rest of a
// firmware download is acknowledged and reported as not emulated. A foot that is not
// connected answers nothing. Trace lines go to "PFE".
//
// Increments: the integer part of (position as float - previous position) x 1000 /
// resolution as float; the previous positions start at 0. Mode, address and read position
// belong to each foot.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "emulator/PFE/CUartOutputPoint.h"

namespace PFE {

class CKmtOutputPoint : public CUartOutputPoint {
    QEL_EXPRESSION_TYPE("KmtOutputPoint");

    static constexpr std::size_t kPageBufferLimit = 4096;

    ~CKmtOutputPoint() override;

    void resolve() override;
    double compute() override { return m_led.load(); }

    bool isApplicationMode() const { return m_applicationMode; }
    bool isMeasuring() const { return m_measuring; }

protected:
    void onWritten(std::int32_t length) override;
    // Stops a running measurement and forgets a pending read; the reader keeps its bytes.
    void resetReader() override;

private:
    void handle(const Bytes& command);
    bool handleApplication(const std::string& text, const Bytes& raw);
    void handleBootloader(const std::string& text, const Bytes& raw);
    void notConnected(const std::string& text);
    void reply(const Bytes& bytes) { reader().supply(bytes); }
    void reply(const std::string& text) { reply(Bytes(text.begin(), text.end())); }
    void traceCommand(const char* text);
    void setLed(bool on);
    void startMeasurement();
    void stopMeasurement();
    void computeIncrements();
    void onTick();
    bool connected() const;

    CExpression* m_connected = nullptr;
    CExpression* m_positionX = nullptr;
    CExpression* m_positionY = nullptr;
    CExpression* m_resolutionX = nullptr;
    CExpression* m_resolutionY = nullptr;
    CExpression* m_behavior = nullptr;
    // Set by the link's thread, read by the emulator's.
    std::atomic<double> m_led{0.0};
    bool m_measuring = false;
    float m_previousX = 0.0f;
    float m_previousY = 0.0f;
    std::int32_t m_incrementX = 0;
    std::int32_t m_incrementY = 0;
    Bytes m_pageBuffer;
    bool m_applicationMode = false;
    std::uint16_t m_address = 0;
    std::size_t m_readPosition = 0;
    std::unique_ptr<CDeviceTimer> m_timer;
};

}  // namespace PFE
