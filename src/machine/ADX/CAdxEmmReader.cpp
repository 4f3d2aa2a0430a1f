/*
 * Hands the unread rest of a PC request out as a stream of its own and reports once how the
 * reading ended. Reads and seeks move the request itself under m_lock. takeCallback gives the
 * callback out a single time, so a read that reaches the end and the destructor cannot both
 * report.
 */
#include "machine/ADX/CAdxEmmReader.h"

#include "machine/ADX/CADXRequestReader.h"

namespace ADX {

// A request of 100 bytes with 30 already taken gives m_start 30 and m_size 70. m_request is
// declared before both, so it is set when they use it.
CAdxEmmReader::CAdxEmmReader(const SPDI::CReaderPtr& request, IAdxEmmReaderDoneCallback* doneCallback)
    : m_holder(request),
      m_request(static_cast<CADXRequestReader*>(request.get())),
      m_start(m_request == nullptr ? 0 : m_request->getCurrentPos()),
      m_size(m_request == nullptr ? 0 : m_request->getBytesLeft()),
      m_doneCallback(doneCallback)
{
}

CAdxEmmReader::~CAdxEmmReader()
{
    if (IAdxEmmReaderDoneCallback* callback = takeCallback()) callback->onCancel();
}

IAdxEmmReaderDoneCallback* CAdxEmmReader::takeCallback()
{
    std::lock_guard lock(m_lock);
    IAdxEmmReaderDoneCallback* callback = m_doneCallback;
    m_doneCallback = nullptr;
    return callback;
}

std::int32_t CAdxEmmReader::getPosition()
{
    std::lock_guard lock(m_lock);
    return m_request == nullptr ? 0 : m_request->getCurrentPos() - m_start;
}

bool CAdxEmmReader::isGood() const
{
    std::lock_guard lock(m_lock);
    return m_good;
}

std::int32_t CAdxEmmReader::read(void* buffer, std::int32_t count)
{
    std::int32_t got = 0;
    bool atEnd = true;
    {
        std::lock_guard lock(m_lock);
        if (m_request != nullptr && m_good && buffer != nullptr && count > 0) got = m_request->readBytes(buffer, count);
        atEnd = m_request == nullptr || m_request->getBytesLeft() <= 0;
        // A short read clears the state until a later seek succeeds.
        if (got < count) m_good = false;
    }
    // Outside the block above, because takeCallback locks the same non-recursive mutex.
    if (atEnd) {
        if (IAdxEmmReaderDoneCallback* callback = takeCallback()) callback->onReadDone();
    }
    return got;
}

bool CAdxEmmReader::seek(std::int32_t offset, std::int32_t origin)
{
    std::lock_guard lock(m_lock);
    if (m_request == nullptr) return m_good = false;
    const std::int64_t base = origin == FSAI::kFromStart     ? 0
                              : origin == FSAI::kFromCurrent ? m_request->getCurrentPos() - m_start
                                                             : m_size;
    // In 64 bits, so the sum cannot overflow. With m_start 30 and m_size 70, -10 from the end
    // gives 60, which is request position 90.
    const std::int64_t target = base + offset;
    if (target < 0 || target > m_size) return m_good = false;
    m_request->setCurrentPos(static_cast<int>(m_start + target));
    m_good = m_request->getCurrentPos() == m_start + target;
    return m_good;
}

}  // namespace ADX
