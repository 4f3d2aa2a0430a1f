// Loopback ports for the programs a test starts.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

namespace testing_support {

// Whether a program could listen on the loopback port now.
inline bool canListenOnLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return free;
}

// Reserves the port for this test process until it ends: a lock on a file named after it in
// a folder that every test process of the machine shares. A port another living test process
// has reserved is refused, so two tests never hand one port to their programs, even when the
// first program has not begun to listen yet. The lock goes with the process.
inline bool reservePort(std::uint16_t port)
{
    const std::string folder = "/tmp/qel-test-ports";
    ::mkdir(folder.c_str(), 01777);
    const std::string file = folder + "/" + std::to_string(port);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return true;  // no shared folder: the listening check alone
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // the descriptor stays open, and the lock held, for the process's life
}

// A port that is free now, reserved for this process and outside the range the system hands
// out for port 0, so that no test running beside this one can take it before qel does.
inline std::uint16_t freePort()
{
    int low = 32768;
    int high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    const int first = low > 11024 ? 10000 : high + 1;
    const int last = low > 11024 ? low - 1 : 65535;
    std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = static_cast<std::uint16_t>(std::uniform_int_distribution<int>(first, last)(pick));
        if (canListenOnLoopback(candidate) && reservePort(candidate)) return candidate;
    }
    return 0;
}

}  // namespace testing_support
