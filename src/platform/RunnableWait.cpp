#include "platform/RunnableWait.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace host {

namespace {

int openTaskFile(ThreadId thread, const char* name)
{
    return ::open(("/proc/self/task/" + std::to_string(thread) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
}

// The text of the file from its start; empty when it cannot be read.
std::string readAll(int fd)
{
    if (fd < 0) return {};
    char text[512];
    const ssize_t length = ::pread(fd, text, sizeof text, 0);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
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
    Reading reading;
    // "<id> (<name>) <state> ...": the name may hold spaces and parentheses.
    const std::string stat = readAll(m_state);
    const std::size_t nameEnd = stat.rfind(')');
    reading.runnable = nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'R';
    // "<ns run> <ns waited> <time slices>"
    const std::string times = readAll(m_times);
    unsigned long long ran = 0;
    unsigned long long waited = 0;
    if (std::sscanf(times.c_str(), "%llu %llu", &ran, &waited) == 2) {
        reading.ranNs = ran;
        reading.waitedNs = waited;
    }
    return reading;
}

}  // namespace host
