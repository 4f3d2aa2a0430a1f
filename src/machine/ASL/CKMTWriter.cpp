#include "machine/ASL/CKMTWriter.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IStreams.h"
#include "io/IOPI/IUartDevice.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

struct CKMTWriter::CStates {
    explicit CStates(CKMTWriter& owner)
        : root(owner, kRoot), writer(owner, kWriter, &root), idle(owner, kIdle, &writer, &root),
          writing(owner, kWriting, &writer, &root), terminationPrepared(owner, kTerminationPrepared, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CKMTWriter> root;
    OXF::OMOrStateOf<CKMTWriter> writer;
    OXF::OMLeafStateOf<CKMTWriter> idle;
    OXF::OMLeafStateOf<CKMTWriter> writing;
    OXF::OMLeafStateOf<CKMTWriter> terminationPrepared;
};

CKMTWriter::CKMTWriter(OXF::OMThread* thread) : OMReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    setRootState(&m_states->root);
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
    QEL_ASSERT(send(&m_evStreamSent));
}

void CKMTWriter::doStart(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CKMTWriter::doPrepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

bool CKMTWriter::isIn(State state) const
{
    switch (state) {
    case kRoot: return true;
    case kWriter: return m_states->writer.isIn();
    case kIdle: return m_states->idle.isIn();
    case kWriting: return m_states->writing.isIn();
    case kTerminationPrepared: return m_states->terminationPrepared.isIn();
    }
    return false;
}

int CKMTWriter::defaultTransition(int state)
{
    if (state == kRoot) return m_states->writer.enterDefault();
    return m_states->idle.enterDefault();
}

int CKMTWriter::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    switch (state) {
    case kWriter:
        if (event->isTypeOf(evASLDoPrepareTerminate::eventId)) {
            m_states->writer.exitState();
            m_states->terminationPrepared.enterDefault();
            return eventConsumed;
        }
        break;
    case kIdle:
        if (event->isTypeOf(evASLWrite::eventId)) {
            const auto& write = static_cast<const evASLWrite&>(*event);
            m_states->idle.exitState();
            m_streamWriter->write(write.bytes, write.count);
            m_states->writing.enterDefault();
            return eventConsumed;
        }
        if (event->isTypeOf(evASLOnStreamSent::eventId)) return eventConsumed;
        break;
    case kWriting:
        if (event->isTypeOf(evASLWrite::eventId)) {
            const auto& write = static_cast<const evASLWrite&>(*event);
            trace(TCSI::Level::Warning, "CKMTWriter::write not allowed. Still waiting for write confirmation");
            m_streamWriter->write(write.bytes, write.count);
            return eventConsumed;
        }
        if (event->isTypeOf(evASLOnStreamSent::eventId)) {
            m_states->writing.exitState();
            IKMTWriterCB* callback = m_callback;
            m_callback = nullptr;
            if (callback != nullptr) callback->onWritten();
            m_states->idle.enterDefault();
            return eventConsumed;
        }
        break;
    case kTerminationPrepared: return eventConsumed;
    default: break;
    }
    return 0;
}

}  // namespace ASL
