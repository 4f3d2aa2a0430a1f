#include "messaging/MSGI/IMessage.h"

#include <string>

#include "framework/MMU/CUntypedMemPool.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/CTraceChannel.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSGI/IMsgReceiverList.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"

namespace MSGI {

namespace {

constinit std::atomic<std::uint32_t> lastSession{0};

// Each thread takes its serial numbers from the process-wide counter a run at a time, so that
// threads building messages at once do not meet on the counter for every one.
constexpr std::uint32_t kSessionsPerRun = 64;
struct SessionRun {
    std::uint32_t next;
    std::uint32_t left;
};
// The library is loaded with the program, so its thread data sit at a fixed offset.
[[gnu::tls_model("initial-exec")]] thread_local SessionRun t_sessions{0, 0};

std::uint32_t nextSession()
{
    SessionRun& run = t_sessions;
    if (run.left == 0) {
        run.next = lastSession.fetch_add(kSessionsPerRun, std::memory_order_relaxed) + 1;
        run.left = kSessionsPerRun;
    }
    --run.left;
    return run.next++;
}

// The text object form on one line: every run of blanks and line ends becomes one blank.
std::string oneLine(const std::string& text)
{
    std::string line;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n') {
            blank = true;
            continue;
        }
        if (blank && !line.empty()) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

}  // namespace

IMessage::IMessage() : m_session(nextSession()) {}

IMessage::~IMessage() = default;

void IMessage::operator delete(IMessage* message, std::destroying_delete_t)
{
    void* const block = dynamic_cast<void*>(message);
    MMU::CUntypedMemPool& pool = message->getClassPool();
    const bool pooled = message->m_pooled;
    message->~IMessage();
    if (pooled) {
        pool.free(block);
    } else {
        ::operator delete(block);
    }
}

void IMessage::addRef() const
{
    m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void IMessage::release() const
{
    const std::int32_t before = m_refCount.fetch_sub(1, std::memory_order_acq_rel);
    QEL_ASSERT(before > 0);
    if (before == 1) delete const_cast<IMessage*>(this);
}

evMSGIReceive* IMessage::claimReceiveEvent() const
{
    if (m_receiveEventClaimed.load(std::memory_order_relaxed)) return nullptr;
    if (m_receiveEventClaimed.exchange(true, std::memory_order_acquire)) return nullptr;
    return &m_receiveEvent;
}

void IMessage::giveBackReceiveEvent() const
{
    m_receiveEventClaimed.store(false, std::memory_order_release);
}

bool IMessage::deliver(IMsgReceiverList& receivers, IMsgReceiver* addressee)
{
    return receivers.deliver(*this, addressee);
}

void IMessage::traceSent(const char* senderName)
{
    TCSI::CTraceChannel& channel = getChannel().getTraceChannel();
    if (!channel.isEnabled(TCSI::Level::Info)) return;
    TCSI::CTraceWriterPtr writer = channel.getStream(TCSI::Level::Info, TCSI::Category::Out);
    BTI::ITypedWriter* w = writer.get();
    if (w == nullptr) return;
    w->writeULong(m_session);
    w->writeCString(" >>> ");
    w->writeCString(senderName);
    w->writeCString(": ");
    writeTraceText(*w);
}

void IMessage::writeTraceText(BTI::ITypedWriter& writer)
{
    std::string text;
    SERI::CStringBufferWriter buffer(text);
    SERI::CObj2StringStreamer streamer(&buffer);
    streamer.streamComplexType(*this);
    buffer.flush();
    writer.writeString(oneLine(text));
}

}  // namespace MSGI
