#include "platform/RunnableWait.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace host {

RunnableWait::RunnableWait(ThreadId thread)
    : m_fd(::open(("/proc/self/task/" + std::to_string(thread) + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC))
{
}

RunnableWait::~RunnableWait()
{
    if (m_fd >= 0) ::close(m_fd);
}

std::uint64_t RunnableWait::waitedNs() const
{
    if (m_fd < 0) return 0;
    // "<ns run> <ns waited> <time slices>"
    char text[96];
    const ssize_t length = ::pread(m_fd, text, sizeof text - 1, 0);
    if (length <= 0) return 0;
    text[length] = '\0';
    unsigned long long run = 0;
    unsigned long long waited = 0;
    if (std::sscanf(text, "%llu %llu", &run, &waited) != 2) return 0;
    return waited;
}

}  // namespace host
