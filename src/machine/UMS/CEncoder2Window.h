// The node of one encoder position, on the encoder-window manager's thread: the definitions
// with an edge at this position, and one reusable edge event per direction. The interrupt
// side (any thread) only stamps and queues an event (sendEvent); the node then tells each of
// its definitions of the edge, traces a processing time or a queue delay above 1 ms, and
// drives the probe output, when there is one, high while it works.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/OXF/OMReactive.h"
#include "machine/UMS/UMSEvents.h"

namespace IOPI {
class IDigitalOutput;
}

namespace UMS {

class CManager2Encoder;
class CWindowEncoderManager;

class CEncoder2Window : public OXF::OMReactive {
public:
    static constexpr std::int32_t kDelayLimitUs = 1000;

    // On the manager's thread (the framework main thread is a failed check).
    CEncoder2Window(std::int32_t position, CWindowEncoderManager* manager, OXF::OMThread* thread);
    ~CEncoder2Window() override;

    // Adds or removes a definition with an edge here; the first one registers the edge's
    // interrupt, the last one to go unregisters it.
    void registerWindow(CManager2Encoder* window, bool add);
    // From the interrupt: stamps the event of the direction and queues it.
    void sendEvent(bool forward);
    // Whether some definition holds this edge (read by the interrupt side).
    bool isArmed() const { return m_armed.load(std::memory_order_acquire); }
    void setProbeOutput(IOPI::IDigitalOutput* probe) { m_probe = probe; }
    std::int32_t getPosition() const { return m_position; }
    std::int32_t getWindowCount() const;

    int processEvent(OXF::IOxfEvent* event) override;

private:
    void consume(const evUMSEncoder& event);
    void writeProbe(std::uint32_t value);

    evUMSEncoder m_backward;
    evUMSEncoder m_forward;
    std::int32_t m_position;
    // Removed definitions stay as null entries while an edge is handed on.
    std::vector<CManager2Encoder*> m_windows;
    std::int32_t m_consuming = 0;
    std::atomic<bool> m_armed{false};
    CWindowEncoderManager* m_manager;
    IOPI::IDigitalOutput* m_probe = nullptr;
};

}  // namespace UMS
