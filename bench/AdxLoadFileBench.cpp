// LoadFile of a 4 MiB design over the PC link of the running program, beside a plain
// loopback socket that carries the same bytes: the program (qel --headless, beside this
// benchmark in the build folder, on a copy of the shipped data with the design in PC_CARD) is
// asked for the file, and the tool reads the whole reply; the plain copy writes the framed
// reply into a loopback connection from one thread while another reads it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSockets.h"
#include "machine/ADX/AdxContent.h"

// Two benchmarks time the same 4 MiB payload, once served by a spawned qel process and once copied
// over a bare loopback connection. Both wrap messages with packets() and unwrap them with Reader,
// so packet parsing on the receiving side costs the same in each. designBytes() supplies the file
// on disk, the expected reply and the plain copy's payload. Program must report ok before its
// connection is used.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDesign = 4u << 20;
constexpr std::uint8_t kId = 4;
// Written to the registry file in hexadecimal: 47231 is b87f, which completes "dword:0000" to the
// eight digits of a dword.
constexpr std::uint16_t kPort = 47231;

// Filled on the first call and then shared, so the file written for qel and the bytes compared
// later are identical.
const std::string& designBytes()
{
    static const std::string bytes = [] {
        std::string s(kDesign, '\0');
        std::uint32_t x = 4711;
        for (char& c : s) {
            // Unsigned arithmetic wraps modulo 2^32. The fixed seed repeats the same sequence in
            // every run, and the top byte is taken because the low bits of such a generator repeat
            // quickly.
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        return s;
    }();
    return bytes;
}

std::string frameOf(const std::string& name, const ADX::CBody& body)
{
    const std::string content = ADX::makeContent(name, body);
    return ADX::frameHeader(content.size()) + content;
}

// The message in packets of id 4.
std::string packets(const std::string& message)
{
    std::string out;
    // The at == 0 test lets an empty message through once, giving a single packet of length 0
    // flagged as last. A message of 10000 bytes becomes packets of 4096, 4096 and 1808, with only
    // the third flagged; its length bytes are 0x10, 0x07.
    for (std::size_t at = 0; at < message.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(4096, message.size() - at);
        const bool last = at + n >= message.size();
        out += static_cast<char>(0xA5);
        out += static_cast<char>(kId);
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out.append(message, at, n);
        at += n;
        // With n == 0 the position stays 0 and the loop condition would hold forever.
        if (n == 0) break;
    }
    return out;
}

// The tool's reading side: whole messages of one id, the others skipped.
class Reader {
public:
    explicit Reader(int fd) : m_fd(fd)
    {
        // A silent link makes recv fail after 10 seconds, which ends next() with false instead of
        // hanging the benchmark.
        const timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    // The next message of the id; empty when the link failed.
    bool next(std::uint8_t id, std::string& message)
    {
        message.clear();
        for (;;) {
            unsigned char header[5];
            if (!take(header, 5)) return false;
            const std::size_t length = header[3] | (header[4] << 8);
            if (header[1] == id) {
                // Packets of the id are appended until one carries the last flag in bit 0, so a
                // message may span many packets.
                const std::size_t at = message.size();
                message.resize(at + length);
                if (!take(message.data() + at, length)) return false;
                if ((header[2] & 1) != 0) return true;
            } else {
                // The payload of another id must still be consumed, or its bytes would be read as
                // the next header.
                std::string skipped(length, '\0');
                if (!take(skipped.data(), length)) return false;
            }
        }
    }

private:
    bool take(void* target, std::size_t count)
    {
        auto* out = static_cast<char*>(target);
        while (count > 0) {
            // Refills only once the buffer is drained. With 5 bytes wanted and 3 left, it copies
            // 3, receives again and copies 2; any surplus stays for the next call.
            if (m_pos == m_have) {
                const ssize_t n = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
                // 0 means the peer closed the connection, a negative value an error or the receive
                // timeout.
                if (n <= 0) return false;
                m_have = static_cast<std::size_t>(n);
                m_pos = 0;
            }
            const std::size_t n = std::min(count, m_have - m_pos);
            std::memcpy(out, m_buffer + m_pos, n);
            out += n;
            m_pos += n;
            count -= n;
        }
        return true;
    }

    int m_fd;
    char m_buffer[1 << 16];
    std::size_t m_have = 0;
    std::size_t m_pos = 0;
};

// qel on a copy of the shipped data with the design, and a tool that the link serves.
class Program {
public:
    Program()
    {
        const fs::path build = fs::read_symlink("/proc/self/exe").parent_path();
        std::string pattern = (fs::temp_directory_path() / "qel-adx-bench-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        fs::copy(build / "data", m_root / "data", fs::copy_options::recursive);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // qel starts.
        std::ofstream(m_root / "data/PC_CARD/Design.exp", std::ios::binary) << designBytes();
        std::ofstream(m_root / "registry") << "[Software\\Halvorn\\Qel\\UCSWin32]\n\"Port\"=dword:0000" << std::hex << kPort
                                           << "\n[Software\\Halvorn\\Qel\\PFE\\Accessory]\n\"Port\"=dword:00000000\n";
        const std::string binary = (build / "qel").string();
        const std::string data = (m_root / "data").string();
        const std::string registry = (m_root / "registry").string();
        std::vector<std::string> args = {binary, "--headless", "--data", data, "--registry", registry};
        std::vector<char*> argv;
        // argv points into the strings of args, which must therefore stay unchanged until the
        // spawn.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 of the child goes to /dev/null, keeping its standard output out of the
        // benchmark's report.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ok = posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // Retries while qel starts up: 3000 pauses of 10 ms, about 30 seconds.
        for (int attempt = 0; ok && fd < 0 && attempt < 3000; ++attempt) {
            fd = connectLoopback(kPort);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ok = ok && fd >= 0;
        // One Reader serves the whole connection, because its buffer may already hold the start of
        // the next message.
        if (ok) reader = std::make_unique<Reader>(fd);
        // Ready once a request is answered with its own reply (the start's notification first
        // goes unanswered and the link is offline for a while).
        for (int attempt = 0; ok && attempt < 20; ++attempt) {
            std::string reply;
            if (!writeAll(fd, packets(frameOf("GetMachineMode", ADX::CBody()))) || !reader->next(kId, reply)) {
                ok = false;
                break;
            }
            // A MachineState message is acknowledged with a Status, and the message after it is
            // then examined as the possible answer.
            if (reply.find("MachineState") != std::string::npos) {
                writeAll(fd, packets(frameOf("Status", ADX::CBody().boolean("Result", true))));
                reader->next(kId, reply);
            }
            if (reply.find("MachineMode") != std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
        ok = false;
    }
    ~Program()
    {
        if (fd >= 0) ::close(fd);
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    bool ok = false;
    int fd = -1;
    std::unique_ptr<Reader> reader;

private:
    fs::path m_root;
    pid_t m_pid = -1;
};

void BM_AdxLoadFile4MiB(benchmark::State& state)
{
    Program program;
    if (!program.ok) {
        state.SkipWithError("qel did not serve the link");
        return;
    }
    const std::string request = packets(frameOf("LoadFile", ADX::CBody().text("Path", "PC_CARD/Design.exp")));
    std::string reply;
    for (auto _ : state) {
        // The size test comes before the subtraction, which would otherwise wrap. The design is
        // compared with the end of the reply, since other content precedes it.
        if (!writeAll(program.fd, request) || !program.reader->next(kId, reply) || reply.size() < kDesign ||
            reply.compare(reply.size() - kDesign, kDesign, designBytes()) != 0) {
            state.SkipWithError("the file did not come whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDesign));
}
// Real time is used because much of the work happens in another process, which this thread's CPU
// time leaves out.
BENCHMARK(BM_AdxLoadFile4MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The same reply, framed in packets, through a bare loopback connection.
void BM_PlainSocketCopy4MiB(benchmark::State& state)
{
    std::uint16_t port = 0;
    const int listener = listenLoopback(port);
    const int writer = connectTo(port);
    const int readerFd = ::accept(listener, nullptr, nullptr);
    const std::string reply = packets(frameOf("LoadResult", ADX::CBody().boolean("Valid", true)) + designBytes());
    Reader reader(readerFd);
    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    std::thread sender([&] {
        // done counts replies sent, and the sender sleeps until requests exceeds it. The first
        // request raises the count from 0 to 1, one reply goes out, and the next waits for 2.
        for (int done = 0; !stop.load(); ++done) {
            for (int seen = requests.load(); seen <= done && !stop.load(); seen = requests.load()) requests.wait(seen);
            if (stop.load() || !writeAll(writer, reply)) return;
        }
    });
    std::string message;
    for (auto _ : state) {
        requests.fetch_add(1);
        requests.notify_one();
        if (!reader.next(kId, message) || message.size() < kDesign) {
            state.SkipWithError("copy failed");
            break;
        }
    }
    // stop is set before the count changes, so a sender woken by the new count sees it and leaves.
    // In the other order it could start a reply that nobody reads, and join() might never return.
    stop = true;
    requests.fetch_add(1);
    requests.notify_one();
    sender.join();
    ::close(writer);
    ::close(readerFd);
    ::close(listener);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDesign));
}
BENCHMARK(BM_PlainSocketCopy4MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
