#include "platform/RunnableWait.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

namespace {

int openTaskFile(ThreadId thread, const char* name)
{
    return ::open(("/proc/self/task/" + std::to_string(thread) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
}

// The text of the file from its start, cut to the buffer; empty when it cannot be read. Nothing
// is allocated: a watched thread reads it, and must not wait for the heap's lock.
template <std::size_t size>
std::string_view readInto(int fd, char (&text)[size])
{
    if (fd < 0) return {};
    const ssize_t length = ::pread(fd, text, size - 1, 0);
    if (length <= 0) return {};
    text[length] = '\0';
    return std::string_view(text, static_cast<std::size_t>(length));
}

}  // namespace

RunnableWait::RunnableWait(ThreadId thread) : m_times(openTaskFile(thread, "schedstat")), m_state(openTaskFile(thread, "stat"))
{
}

RunnableWait::~RunnableWait()
{
    if (m_times >= 0) ::close(m_times);
    if (m_state >= 0) ::close(m_state);
}

RunnableWait::Reading RunnableWait::read() const
{
    // "<id> (<name>) <state> ...": the name may hold spaces and parentheses.
    char stat[512];
    const std::string_view status = readInto(m_state, stat);
    const std::size_t nameEnd = status.rfind(')');
    const bool runnable = nameEnd != std::string_view::npos && nameEnd + 2 < status.size() && status[nameEnd + 2] == 'R';
    Reading reading = readTimes();
    reading.runnable = runnable;
    return reading;
}

RunnableWait::Reading RunnableWait::readTimes() const
{
    Reading reading;
    // "<ns run> <ns waited> <time slices>"
    char times[96];
    const std::string_view text = readInto(m_times, times);
    std::uint64_t ran = 0;
    std::uint64_t waited = 0;
    const char* const end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), end, ran);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ') return reading;
    if (std::from_chars(first.ptr + 1, end, waited).ec != std::errc()) return reading;
    reading.ranNs = ran;
    reading.waitedNs = waited;
    return reading;
}

}  // namespace host
