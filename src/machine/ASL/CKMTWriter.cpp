/*
 * Sends requests through a small chart: a write event passes the bytes to the device and enters
 * Writing, and a sent event calls the command's callback and returns to Idle. There is no timer
 * here, so Writing lasts until a sent event or termination; a missing confirmation has to be ended
 * from outside through notifyStreamSent. setDevice must come before the first write.
 */
#include "machine/ASL/CKMTWriter.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IStreams.h"
#include "io/IOPI/IUartDevice.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

struct CKMTWriter::CChart : OXF::OMChartOf<CKMTWriter, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWriter,              kRoot},
        {kIdle,                kWriter},
        {kWriting,             kWriter},
        {kTerminationPrepared, kRoot},
    };
    // Idle swallows a sent event, so notifyStreamSent may be called when no write is outstanding.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger                            guard  actions                                   target
        {kWriter,  evASLDoPrepareTerminate::eventId,  {},    {},                                       kTerminationPrepared},
        {kIdle,    evASLWrite::eventId,               {},    &S::writeStream,                          kWriting},
        {kIdle,    evASLOnStreamSent::eventId,        {},    {},                                       OXF::OMStay},
        {kWriting, evASLWrite::eventId,               {},    {&S::warnStillWriting, &S::writeStream},  OXF::OMStay},
        {kWriting, evASLOnStreamSent::eventId,        {},    &S::confirmWritten,                       kIdle},
    };
};

CKMTWriter::CKMTWriter(OXF::OMThread* thread) : TAslReactive(thread)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
}

CKMTWriter::~CKMTWriter() = default;

void CKMTWriter::setDevice(IOPI::IUartDevice* device)
{
    QEL_ASSERT(device != nullptr);
    m_device = device;
    m_streamWriter = device->getStreamWriter();
}

bool CKMTWriter::isStreamReady()
{
    return m_streamWriter != nullptr && m_streamWriter->isReady();
}

void CKMTWriter::write(const std::uint8_t* data, std::int32_t length, IKMTWriterCB* callback)
{
    m_callback = callback;
    sendOrFail(new evASLWrite(data, length));
}

void CKMTWriter::notifyStreamSent()
{
    // A real confirmation and a release after a failure are the same event, so a stored callback
    // hears onWritten in both cases. The member event is posted again each time.
    QEL_ASSERT(send(&m_evStreamSent));
}

void CKMTWriter::writeStream()
{
    const auto& write = OXF::takenEvent<evASLWrite>(*this);
    m_streamWriter->write(write.bytes, write.count);
}

void CKMTWriter::warnStillWriting()
{
    trace(TCSI::Level::Warning, "CKMTWriter::write not allowed. Still waiting for write confirmation");
}

void CKMTWriter::confirmWritten()
{
    IKMTWriterCB* callback = m_callback;
    // Cleared first, so that onWritten can start the next write without losing its callback.
    m_callback = nullptr;
    if (callback != nullptr) callback->onWritten();
}

}  // namespace ASL
