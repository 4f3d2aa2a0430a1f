/*
 * Answers snapshot, click and probe requests that arrive through a serial protocol port. The
 * receive callback posts an event, and handling that event merely wakes a worker thread, so slow
 * captures do not block the event thread. The worker drains the port, dispatches each request and
 * writes the answer to the link it came from. One atomic flag merges callbacks into a single event
 * and another wakes the worker; the port pointer is atomic too, because the worker reads it while
 * open and close change it.
 */
#include "machine/DSS/CDisplaySnapShot.h"

#include <sys/resource.h>
#include <zlib.h>

#include <cerrno>
#include <string>

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IReservedPoints.h"
#include "machine/DSS/CDisplayCapture.h"
#include "machine/DSS/DSSEvents.h"
#include "machine/DSS/TraceChannel.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "platform/Thread.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace DSS {

namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

namespace {

constexpr const char* kGraphicScreenName = "ioGraphicScreen";

// The low byte goes first: 320 in two bytes is 40 01 in hex.
void appendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Deflates the inputs, one after the other, into one zlib stream through a fixed buffer.
std::string deflateAll(std::initializer_list<const std::vector<std::uint8_t>*> inputs)
{
    // Zeroed fields make zlib use its default allocation functions.
    z_stream stream{};
    QEL_ASSERT(deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK);
    std::string out;
    unsigned char buffer[CDisplaySnapShot::kChunk];
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    // deflate needs free output space to make progress; with a full buffer it could return
    // Z_BUF_ERROR instead of the Z_OK expected below.
    const auto emptyIfFull = [&] {
        if (stream.avail_out != 0) return;
        out.append(reinterpret_cast<const char*>(buffer), sizeof buffer);
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
    };
    for (const std::vector<std::uint8_t>* input : inputs) {
        stream.next_in = const_cast<Bytef*>(input->data());
        stream.avail_in = static_cast<uInt>(input->size());
        // deflate advances next_in and lowers avail_in itself. An empty input skips the loop and
        // adds nothing to the stream.
        while (stream.avail_in != 0) {
            QEL_ASSERT(deflate(&stream, Z_NO_FLUSH) == Z_OK);
            emptyIfFull();
        }
    }
    // Z_FINISH returns Z_OK while output is still pending and Z_STREAM_END once the stream is
    // complete, so each further round first makes room in the buffer.
    int result = Z_OK;
    do {
        emptyIfFull();
        result = deflate(&stream, Z_FINISH);
    } while (result == Z_OK);
    QEL_ASSERT(result == Z_STREAM_END);
    // The last piece is whatever the buffer holds, which may be all of it.
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

// The worker starts last, when both states exist. Until open has stored a port, a woken worker
// finds none and goes back to waiting.
CDisplaySnapShot::CDisplaySnapShot(OXF::OMThread* thread) : OMReactive(thread)
{
    m_root = new CDisplaySnapShot_ROOT(*this);
    m_initialized = new CDisplaySnapShot_initialized(*this, m_root);
    setRootState(m_root);
    m_worker = std::thread([this] { work(); });
}

CDisplaySnapShot::~CDisplaySnapShot()
{
    // The worker must be joined before the port is released, because it reads requests and writes
    // answers through that port.
    endWork();
    close();
    delete m_initialized;
    delete m_root;
}

bool CDisplaySnapShot::open(DSSI::IDisplayWindow* display, SPDI::ISerialProtokollMGR& protocol)
{
    QEL_ASSERT(m_port.load() == nullptr);
    SPDI::IProtokollPort* port = protocol.registerProtokollCB(protocolId, this);
    if (port == nullptr) {
        QEL_TRACE(DSS::traceChannel(), Level::Error, Category::Default, "protocol ",
                  static_cast<std::int32_t>(protocolId), " not available for the display snapshot");
        return false;
    }
    // The port is stored last: the worker handles requests only after it has seen a port, and by
    // then the display is set.
    m_display = display;
    m_protocol = &protocol;
    m_port.store(port);
    return true;
}

void CDisplaySnapShot::close()
{
    // The exchange lets only one call obtain the port, so closing again, or after a failed open,
    // does nothing.
    if (SPDI::IProtokollPort* port = m_port.exchange(nullptr)) m_protocol->releaseProtokollPort(port);
}

// Ten uncompressed bytes come first: flags 1, bits per pixel 1, width 2, height 2 and transparent
// colour 4. One zlib stream follows with the pixels and then, if there is one, the palette.
std::string CDisplaySnapShot::snapshotReply(const CDisplayImage& image)
{
    std::string reply;
    appendLittleEndian(reply, image.flags, 1);
    appendLittleEndian(reply, image.bitsPerPixel, 1);
    appendLittleEndian(reply, image.width, 2);
    appendLittleEndian(reply, image.height, 2);
    appendLittleEndian(reply, image.transparentColor, 4);
    const bool withPalette = (image.flags & 0x80) != 0 && !image.palette.empty();
    const std::vector<std::uint8_t> none;
    reply += deflateAll({&image.pixels, withPalette ? &image.palette : &none});
    return reply;
}

// --- requests -------------------------------------------------------------------------------

void CDisplaySnapShot::processReceived()
{
    // Cleared before the worker is woken, so a request that arrives during the drain can post a
    // new event instead of being missed.
    m_receivedPending.store(false);
    m_workWaits.store(true);
    m_workWaits.notify_one();
}

void CDisplaySnapShot::yieldToTheMachine()
{
    constexpr int kNice = 10;
    const auto self = static_cast<id_t>(host::currentThreadId());
    // getpriority may return -1 as a real priority, so only errno tells a failure apart.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    // A higher nice value means a lower priority; a thread already at 10 or above is left alone,
    // since setting 10 could raise it.
    if (errno == 0 && now >= kNice) return;
    if (::setpriority(PRIO_PROCESS, self, kNice) != 0) {
        QEL_TRACE(DSS::traceChannel(), Level::Warning, Category::Default, "the snapshot worker keeps its priority");
    }
}

void CDisplaySnapShot::work()
{
    for (;;) {
        // Sleeps while the flag is false and passes straight through if it was set beforehand, so
        // an early wake-up is not lost.
        m_workWaits.wait(false);
        if (m_workEnds.load()) return;
        // Cleared before the drain: a wake-up during the drain sets it again and brings another
        // pass, which at worst finds no request.
        m_workWaits.store(false);
        for (;;) {
            SPDI::IProtokollPort* port = m_port.load();
            std::uint32_t link = 0;
            SPDI::CReaderPtr request = port != nullptr ? port->getReaderAndLink(link) : SPDI::CReaderPtr(nullptr);
            if (request.get() == nullptr) break;
            dispatch(*request.get(), link);
            // Checked after each request, so endWork waits for the one in progress and not for the
            // whole queue.
            if (m_workEnds.load()) return;
        }
    }
}

void CDisplaySnapShot::endWork()
{
    // The end flag is set before the wake-up, so the woken worker sees it. A repeated call finds
    // nothing left to join.
    m_workEnds.store(true);
    m_workWaits.store(true);
    m_workWaits.notify_one();
    if (m_worker.joinable()) m_worker.join();
}

void CDisplaySnapShot::dispatch(BTI::ITypedReader& request, std::uint32_t link)
{
    if (request.getBytesLeft() < 4) {
        QEL_TRACE(DSS::traceChannel(), Level::Error, Category::In, "truncated request of ", request.getBytesLeft(),
                  " bytes refused");
        return;
    }
    std::uint32_t command = 0;
    request.readULong(command);
    switch (command) {
    case Snapshot: takeSnapshot(link); break;
    case Click: injectClick(request, link); break;
    case Probe: answerProbe(link); break;
    default: QEL_TRACE(DSS::traceChannel(), Level::Error, Category::In, "unknown command ", command); break;
    }
}

SPDI::CWriterPtr CDisplaySnapShot::writer(std::uint32_t link)
{
    SPDI::IProtokollPort* port = m_port.load();
    QEL_ASSERT(port != nullptr);
    return port->getLinkWriter(link);
}

// The reply has one of two shapes. A captured image goes out as the compressed form of
// snapshotReply; otherwise width, height and the value 1 go out as three numbers, followed by the
// raw frame buffer. With neither source the size is 0 by 0 and no pixels follow.
void CDisplaySnapShot::takeSnapshot(std::uint32_t link)
{
    SPDI::CWriterPtr out = writer(link);
    if (std::optional<CDisplayImage> image = CDisplayCapture::capture(m_display)) {
        QEL_TRACE(DSS::traceChannel(), Level::Info, Category::Out, "Display snapshot (", std::int32_t(image->width),
                  " * ", std::int32_t(image->height), " Bits: ", std::int32_t(image->bitsPerPixel), ")");
        std::string reply;
        // Capturing reply and image by reference works because run returns only after the job has
        // ended.
        m_compression.run([&] { reply = snapshotReply(*image); });
        out->writeRaw(reply.data(), static_cast<int>(reply.size()));
        out->flush();
        QEL_TRACE(DSS::traceChannel(), Level::Info, Category::Out, "Display snapshot done");
        return;
    }
    const std::uint8_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    IOPI::IGraphicScreen* screen =
        points != nullptr ? IOPI::IGraphicScreen::fromIOPoint(points->getIOPoint(kGraphicScreenName)) : nullptr;
    if (screen == nullptr || !screen->getFrameBuffer(pixels, width, height) || pixels == nullptr || width < 0 ||
        height < 0) {
        QEL_TRACE(DSS::traceChannel(), Level::Info, Category::Out, "no display active");
        out->writeULong(0).writeULong(0).writeULong(1);
        return;
    }
    QEL_TRACE(DSS::traceChannel(), Level::Info, Category::Out, "Display snapshot (", width, " * ", height, ")");
    out->writeULong(static_cast<std::uint32_t>(width)).writeULong(static_cast<std::uint32_t>(height)).writeULong(1);
    out->flush();
    // The frame buffer is counted as one byte per pixel. Negative sizes were turned away above, so
    // the conversions cannot wrap.
    const std::size_t total = std::size_t(width) * std::size_t(height);
    std::size_t sent = 0;
    // The strict comparison leaves the last 1 to kChunk bytes for the write after the loop: with a
    // total of two chunks, one goes out here and one below. The position advances by what the
    // writer took, which may be less than a chunk.
    while (sent + kChunk < total) {
        const int taken = out->writeRaw(pixels + sent, static_cast<int>(kChunk));
        if (taken <= 0) {
            // A writer that takes nothing would keep the service here for ever.
            QEL_TRACE(DSS::traceChannel(), Level::Error, Category::Out, "Display snapshot cut short: the writer took no byte after ",
                      static_cast<std::uint32_t>(sent), " of ", static_cast<std::uint32_t>(total));
            return;
        }
        sent += static_cast<std::size_t>(taken);
        out->flush();
    }
    if (total > sent) out->writeRaw(pixels + sent, static_cast<int>(total - sent));
    QEL_TRACE(DSS::traceChannel(), Level::Info, Category::Out, "Display snapshot done");
}

void CDisplaySnapShot::injectClick(BTI::ITypedReader& request, std::uint32_t link)
{
    // Button, x and y take four bytes each.
    if (request.getBytesLeft() < 12) {
        QEL_TRACE(DSS::traceChannel(), Level::Error, Category::In, "truncated click request refused");
        return;
    }
    std::int32_t button = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    request.readLong(button).readLong(x).readLong(y);
    // The look-up waits for the window thread, which then has taken the press and release of
    // the click before: one pair at most waits for it, however fast a tool clicks.
    if (const auto origin = CDisplayCapture::displayOrigin(m_display)) {
        QEL_TRACE(DSS::traceChannel(), Level::Info, Category::In, "Display SendKey: ", button, " (", x, " / ", y, ")",
                  " (", origin->first, " / ", origin->second, ")");
        // A position from the tool far off wraps in 32 bits before it is cut to 16.
        x = static_cast<std::int16_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(origin->first));
        // The sum is unsigned because signed overflow is undefined: 30 with origin 20 gives 50,
        // while 32767 with origin 1 becomes -32768.
        y = static_cast<std::int16_t>(static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(origin->second));
    } else {
        // Without an origin the position is passed on exactly as received.
        QEL_TRACE(DSS::traceChannel(), Level::Info, Category::In, "Display SendKey: ", button, " (", x, " / ", y, ")");
    }
    PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender::send(PDCI::CMsgPDCPointingStateChanged::ePress, button, x, y);
    PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender::send(PDCI::CMsgPDCPointingStateChanged::eRelease, button, x, y);
    writer(link)->writeULong(0);
}

void CDisplaySnapShot::answerProbe(std::uint32_t link)
{
    writer(link)->writeULong(kProbeAnswer);
}

// --- protocol callback (on the serial protocol's threads) -----------------------------------

// One event drains every waiting request, so a tool that sends faster than the service
// answers never exhausts the event pool.
void CDisplaySnapShot::onReceived()
{
    // The exchange yields the previous value, so only the first callback since the last
    // processReceived posts an event.
    if (m_receivedPending.exchange(true)) return;
    auto* event = new evDSSSerialProtokollReceived;
    if (OMReactive::send(event)) return;
    // An event that was not queued still belongs to this method. The flag must be reset too, or
    // every later callback would return early and no event would be posted again.
    delete event;
    m_receivedPending.store(false);
    QEL_TRACE(DSS::traceChannel(), Level::Error, Category::Default, "request event not queued");
}

// --- statechart -----------------------------------------------------------------------------

// Requests that came while the behaviour had not started yet are answered on entry: their
// event found no state to take it.
int CDisplaySnapShot_ROOT::enterDefault()
{
    enterState();
    // The substate is entered first, so that events arriving from here on find a state to take
    // them. The extra wake-up costs nothing if no request waits.
    const int result = m_owner.m_initialized->enterDefault();
    m_owner.processReceived();
    return result;
}

int CDisplaySnapShot_initialized::takeEvent()
{
    const OXF::IOxfEvent* event = m_owner.getCurrentEvent();
    // A received event wakes the worker, a sent event is consumed without action, and other events
    // go to the base state.
    if (event->isTypeOf(evDSSSerialProtokollReceived::eventId)) {
        m_owner.processReceived();
    } else if (!event->isTypeOf(evDSSSerialProtokollSent::eventId)) {
        return OMLeafState::takeEvent();
    }
    return OXF::IOxfReactive::eventConsumed;
}

}  // namespace DSS
