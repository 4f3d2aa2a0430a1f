// The display snapshot service on protocol id 85 of the serial protocol: a PC tool fetches
// what the display shows, presses the touch screen at a position, and probes the service.
// A request is one message starting with a little-endian 32-bit command:
//
//   0 snapshot   one message: flags, bits per pixel, width, height (16 bits each), the
//                transparent colour (32 bits) and one zlib stream of the display thing's
//                pixels (palette after them when the flags say so); without a display thing
//                the I/O point "ioGraphicScreen" answers with its frame buffer, else the
//                twelve bytes 0, 0, 1 (three 32-bit values)
//   1 click      signed 32-bit button, x and y relative to the display thing: a press and a
//                release as pointing messages, then the reply 0
//   2 probe      the reply 256
//
// Protocol callbacks post events; the service's thread, in its one state "initialized", wakes a
// worker thread of the service's own, which the thread watchdog does not watch: a snapshot waits
// for the window thread, which copies the display (CDisplayCapture), and compresses it, which on
// a busy host takes longer than a watched thread may be held. The worker takes the locks that
// the machine's threads take too (the link's, their queues', the trace's), so it runs at their
// priority; only the compression runs below them, on a thread of its own that takes none
// (CBelowTheMachine), and only the worker waits for it. The worker takes the requests from the port one at a time, the next only
// when it has served the last, and a click waits for the window thread to have taken the press
// and release of the click before; so the requests that wait stay in the link, which holds back
// a tool that sends faster than the display takes. Replies go to the link the request came on.
// Unknown commands and requests shorter than their fields are traced on "DSS" and not answered.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMState.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "machine/DSS/CBelowTheMachine.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "messaging/SPDI/IProtokollPort.h"

namespace SPDI {
class ISerialProtokollMGR;
}
namespace DSSI {
class IDisplayWindow;
}

namespace DSS {

class CDisplaySnapShot_ROOT;
class CDisplaySnapShot_initialized;
struct CDisplayImage;

class CDisplaySnapShot : public OXF::OMReactive,
                         public SPDI::IProtokollCB,
                         public PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender {
public:
    static constexpr std::uint8_t protocolId = 85;
    enum ECommand : std::uint32_t { Snapshot = 0, Click = 1, Probe = 2 };
    static constexpr std::uint32_t kProbeAnswer = 256;
    // The deflate output buffer and the message size of frame-buffer replies.
    static constexpr std::size_t kChunk = 1024;

    explicit CDisplaySnapShot(OXF::OMThread* thread);
    ~CDisplaySnapShot() override;

    // The UI manager (may be null) and the protocol: registers protocol id 85; false when
    // the protocol gives no port.
    bool open(DSSI::IDisplayWindow* display, SPDI::ISerialProtokollMGR& protocol);
    // Gives the port back (nothing when there is none).
    void close();
    bool isOpen() const { return m_port.load() != nullptr; }

    // The bytes of snapshot reply A for an image: the 10-byte header and the zlib stream.
    static std::string snapshotReply(const CDisplayImage& image);
    // The calling thread yields to the machine's threads when they want its processor: the
    // compression never holds them up (a nice value of 10, which needs no privilege).
    static void yieldToTheMachine();

    void onConnectionFailed() override {}
    void onReceived() override;
    void onSent() override {}

private:
    friend class CDisplaySnapShot_ROOT;
    friend class CDisplaySnapShot_initialized;

    // Wakes the worker for the requests that wait in the port.
    void processReceived();
    // The worker's loop: the requests of the port, one after the other, until the end.
    void work();
    // Ends the worker after the request it serves; the requests still waiting stay in the port.
    void endWork();
    void dispatch(BTI::ITypedReader& request, std::uint32_t link);
    void takeSnapshot(std::uint32_t link);
    void injectClick(BTI::ITypedReader& request, std::uint32_t link);
    void answerProbe(std::uint32_t link);
    SPDI::CWriterPtr writer(std::uint32_t link);

    CDisplaySnapShot_ROOT* m_root;
    CDisplaySnapShot_initialized* m_initialized;
    DSSI::IDisplayWindow* m_display = nullptr;
    SPDI::ISerialProtokollMGR* m_protocol = nullptr;
    std::atomic<SPDI::IProtokollPort*> m_port{nullptr};
    std::atomic<bool> m_receivedPending{false};
    // The service's thread wakes the worker without a lock the worker may hold: the worker
    // waits for the compression, and a watched thread must never wait for it.
    std::atomic<bool> m_workWaits{false};
    std::atomic<bool> m_workEnds{false};
    CBelowTheMachine m_compression;
    std::thread m_worker;
};

class CDisplaySnapShot_ROOT : public OXF::OMComponentState {
public:
    explicit CDisplaySnapShot_ROOT(CDisplaySnapShot& owner) : m_owner(owner) {}
    int enterDefault() override;

private:
    CDisplaySnapShot& m_owner;
};

class CDisplaySnapShot_initialized : public OXF::OMLeafState {
public:
    CDisplaySnapShot_initialized(CDisplaySnapShot& owner, OXF::OMComponentState* root)
        : OMLeafState(root, root), m_owner(owner)
    {
    }
    int takeEvent() override;

private:
    CDisplaySnapShot& m_owner;
};

}  // namespace DSS
