/*
 * Builds message-box requests, both constructors drawing a fresh id from one shared atomic
 * counter.
 */
#include "messaging/MSBI/CMsgUIMessageBox.h"

#include <atomic>
#include <utility>

namespace MSBI {

namespace {

std::int32_t nextBoxId()
{
    static std::atomic<std::int32_t> lastId{0};
    // fetch_add returns the value before the addition, so the first box gets 0 + 1 = 1. Relaxed
    // order is enough, as only uniqueness matters.
    return lastId.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

CMsgUIMessageBox::CMsgUIMessageBox(std::int32_t type, std::string text, std::string caption, std::int32_t& boxId)
    : m_type(type), m_id(nextBoxId()), m_text(std::move(text)), m_caption(std::move(caption))
{
    boxId = m_id;
}

CMsgUIMessageBox::CMsgUIMessageBox(std::string text, std::string caption)
    : m_type(0), m_id(nextBoxId()), m_text(std::move(text)), m_caption(std::move(caption))
{
}

}  // namespace MSBI
