// The accessory's line: a reactive object on the accessory link's thread that frames packages
// on the UART point (normally "uartPS2", 115200 baud), pings the accessory until it answers,
// tells the interpreter when the application "lmv" comes and goes, hands every package read
// as a CMsgBCPPackage to the machine's side and writes the packages addressed to the
// accessory (destination 1) one after another.
//
//   ROOT ─┬─ stopped ──evBCPStart──▶ running
//         └─ running ─┬─ disconnected ─┬─ wait ──777 ms: ping with reset──▶ waitanswer
//                     │                └─ waitanswer ──200 ms──▶ wait
//                     │                                 └─start byte──▶ connected.waitPackage
//                     └─ connected ─┬─ waitPackage ──package──▶ idle (2000 ms: reset, idle)
//                                   └─ idle ─ ping (every 1000 ms a ping; start byte ──▶
//                                          waitPackage; 3500 ms ──▶ disconnected)
//
// Reading runs in phases: the start byte 0xAA, the short header (an extended one is read and
// replaced by source 1 and destination 0), then the payload. A 0xAA after the start byte, or
// a length beyond 16383 (a length byte above 0x7F), drops the package with a Warning and
// reading starts over at a start byte. Every package is held as an extended one.
//
// A restart of the device (a ping with reset, a line error, a package time-out) drops what
// was buffered and queued; completions of reads and writes made before it are ignored, and
// one write is outstanding at a time. The device's callbacks only queue events.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/BCPI/AccessoryLinkMessages.h"
#include "io/IOPI/IUartDevice.h"

namespace IOPI {
class IStreamReader;
class IStreamWriter;
}  // namespace IOPI

namespace BCP {

class CBCPUART : public OXF::OMTableReactive<CBCPUART>,
                 public IOPI::IUartDeviceCB,
                 public BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver,
                 public BCPI::CMsgBCPPackage::CMsgBCPPackageSender,
                 public BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedSender {
public:
    enum State { ROOT, stopped, running, disconnected, wait, waitanswer, connected, waitPackage, idle, ping, stateCount };

    static constexpr const char* applicationName = "lmv";
    static constexpr std::int32_t baudrate = 115200;
    static constexpr std::size_t bufferSize = 20000;
    static constexpr std::int32_t waitMs = 777;
    static constexpr std::int32_t answerMs = 200;
    static constexpr std::int32_t packageMs = 2000;
    static constexpr std::int32_t silenceMs = 3500;
    static constexpr std::int32_t pingMs = 1000;
    // From this many packages on (the one being written included) the queue is an Error.
    static constexpr std::size_t crowdedQueue = 6;

    // Builds the statechart; the manager starts it after initialize.
    CBCPUART(std::string pointName, OXF::OMThread* thread);
    // Cancels the timeouts and leaves the device without callback.
    ~CBCPUART() override;

    // Looks the point up once (a missing one or one that is no UART is an Error) and restarts
    // it; whether a device is known.
    bool initialize();
    // Queue evBCPStart or evBCPStop unless the link is in that state already.
    void start();
    void stop();

    // A package for the accessory (destination 1) joins the queue; others pass by.
    void receive(const BCPI::CMsgBCPPackage& message) override;

    // The device's side: each only queues an event.
    void onError(EErrorCode code) override;
    void onDataReceived() override;
    void onDataSent() override;

    bool isStarted() const { return m_started; }
    // Packages waiting, the one being written included.
    std::size_t getQueuedCount() const { return m_pending.size() + (m_sending.isNull() ? 0 : 1); }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;
    using PackagePtr = MMU::CRcPtr<BCPI::CBCPPackage>;

    // The statechart's entry and exit actions.
    void enterStopped();
    void enterRunning();
    void enterDisconnected();
    void enterWait();
    void scheduleAnswer();
    void cancelLinkTimer();
    void enterConnected();
    void schedulePackage();
    void scheduleSilence();
    void cancelPackageTimer();
    void schedulePing();
    void cancelPingTimer();
    // Its guard and actions.
    bool pingWithReset() { return sendPing(true); }
    void pingWithoutReset() { sendPing(false); }
    void readFirstPhase() { readNext(1); }
    void takeStreamError();
    void takeDataSent();
    void takeDataReceived();
    void dropIncompletePackage();

    void lookUpDevice();
    void restartDevice();
    void openDevice();
    void closeDevice();
    void readNext(std::int32_t phase);
    void evaluateReceivedData(std::uint32_t serial);
    std::int32_t evaluatePhase();
    void forwardPackage();
    void sendNextPackage();
    void dataSent(std::uint32_t serial);
    bool sendPing(bool reset);
    void resetLink();
    void post(OXF::IOxfEvent* event, const char* what);

    bool m_started = false;
    std::string m_pointName;
    std::deque<PackagePtr> m_pending;
    PackagePtr m_sending;
    std::vector<std::uint8_t> m_payload;
    std::uint8_t m_header[8];
    std::int32_t m_phase = 0;
    std::vector<std::uint8_t> m_sendBuffer;
    IOPI::IStreamReader* m_reader = nullptr;
    IOPI::IStreamWriter* m_writer = nullptr;
    IOPI::IUartDevice* m_device = nullptr;
    // The numbers of the last read and write started; a restart moves both on.
    std::atomic<std::uint32_t> m_readSerial{0};
    std::atomic<std::uint32_t> m_writeSerial{0};
    OXF::IOxfTimeout* m_linkTimer = nullptr;
    OXF::IOxfTimeout* m_packageTimer = nullptr;
    OXF::IOxfTimeout* m_pingTimer = nullptr;
};

}  // namespace BCP
