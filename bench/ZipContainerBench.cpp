// Reading every member of a 50 MB zip archive through the "zip" container beside the same
// reading through the zip library in the same process (and beside `unzip -p` of the archive,
// which adds a process start and a pipe). The archive is made at start in a temporary folder
// with the zip tool: incompressible members (stored) and text members (deflated).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/OSSWin32/COSServiceMGR.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/IFileContainer.h"

namespace fs = std::filesystem;

namespace {

// With the text members this makes 36 + 50 = 86 members of 1 MiB each, about 90.2 MB of content
// before compression.
constexpr int kRandomMembers = 36;
constexpr int kTextMembers = 50;
// Every member has exactly this size, so a buffer of the same size can hold a whole one.
constexpr std::size_t kMemberSize = 1 << 20;

// One xorshift step: it changes the caller's state in place and returns it. A state of zero would
// stay zero for ever, so the seed has to avoid it.
std::uint32_t next(std::uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// The bytes depend only on the two arguments, so each run packs the same contents.
std::string memberBytes(bool random, std::uint32_t seed)
{
    static const char* const words[] = {"needle", "thread", "stitch", "hoop", "fabric", "tension", "bobbin",
                                        "presser", "foot", "speed", "width", "length", "pattern", "motor"};
    std::string s;
    s.reserve(kMemberSize);
    // The added 1 keeps seed 0, the first member's, from giving the zero state: 0 * 2654435761 + 1
    // = 1.
    std::uint32_t x = seed * 2654435761u + 1;
    while (s.size() < kMemberSize) {
        if (random) {
            s += static_cast<char>(next(x));
        } else {
            // The 14 has to match the number of words in the table above.
            s += words[next(x) % 14];
            s += next(x) % 8 == 0 ? "\n" : " ";
            s += std::to_string(next(x) % 1000);
            s += ' ';
        }
    }
    // A text round adds several characters at once and can run past the size, so the surplus is
    // cut off.
    s.resize(kMemberSize);
    return s;
}

struct Fixture {
    Fixture()
    {
        OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
        // mkdtemp writes the chosen name over the X's, which is why the pattern is a modifiable
        // string.
        std::string pattern = (fs::temp_directory_path() / "qel-zipbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        const fs::path content = folder / "content";
        fs::create_directories(content);
        // Indexes 0 to 35 give Blob0.bin to Blob35.bin, 36 to 85 give Text36.bin to Text85.bin.
        for (int i = 0; i < kRandomMembers + kTextMembers; ++i) {
            const bool random = i < kRandomMembers;
            // The stream is a temporary, closed at the end of the statement, so each file is
            // complete before zip runs.
            std::ofstream(content / ((random ? "Blob" : "Text") + std::to_string(i) + ".bin"), std::ios::binary)
                << memberBytes(random, static_cast<std::uint32_t>(i));
        }
        archive = folder / "Bench.zip";
        // Changing into the content folder makes the member names relative to it, and the archive
        // lies outside that folder, so zip doesn't pack its own output.
        const std::string command = "cd '" + content.string() + "' && zip -q -r '" + archive.string() + "' .";
        if (std::system(command.c_str()) != 0) std::abort();
        fs::remove_all(content);
        // The factory gets the folder as its root, so the benchmark asks for the archive by file
        // name alone.
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder));
        FSAWin32::CZipFileContainer::registerContainerType();
    }
    ~Fixture()
    {
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        FSAI::IAbstractFactory::deleteInstance();
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // process from a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
    fs::path archive;
};

// Built at the first call, which each benchmark makes before its timed loop, so making the archive
// isn't measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Takes the bytes of one iteration, not of the whole run, and multiplies them by the iterations
// for the rate.
void reportSizes(benchmark::State& state, std::int64_t bytes)
{
    state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(fixture().archive)) / 1e6;
    state.counters["content_MB"] = static_cast<double>(bytes) / 1e6;
}

// Opens the archive afresh (directory included) and reads every member whole.
void BM_ContainerReadAll(benchmark::State& state)
{
    Fixture& f = fixture();
    auto& containers = SERI::IFileContainer::CFactory::getInstance();
    std::vector<char> buffer(kMemberSize);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        containers.releaseContainer("");
        MMU::CRcPtr<SERI::IFileContainer> zip = containers.getContainer(f.archive.filename().string());
        if (zip.isNull()) {
            state.SkipWithError("archive not opened");
            return;
        }
        // Reset in each round, so after the loop it holds one iteration's total.
        bytes = 0;
        MMU::CRcPtr<FSAI::IFileEnumerator> members = zip->enumerateEntries();
        while (members->moveNext()) {
            MMU::CRcPtr<FSAI::IReader> member = zip->openEntry(members->getEntry().getName());
            while (member->isGood()) bytes += member->read(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    reportSizes(state, bytes);
}
BENCHMARK(BM_ContainerReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same archive through the zip library: opened afresh, every member read whole.
void BM_MinizipReadAll(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<char> buffer(kMemberSize);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        unzFile zip = unzOpen64(f.archive.c_str());
        if (zip == nullptr) {
            state.SkipWithError("archive not opened");
            return;
        }
        bytes = 0;
        for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
            if (unzOpenCurrentFile(zip) != UNZ_OK) break;
            // Zero marks the member's end and a negative result an error; both end the reading.
            for (int n; (n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0;) bytes += n;
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
        benchmark::DoNotOptimize(buffer.data());
    }
    reportSizes(state, bytes);
}
BENCHMARK(BM_MinizipReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same archive through the unzip tool, its output read from a pipe.
void BM_UnzipPipe(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<char> buffer(1 << 16);
    const std::string command = "unzip -p '" + f.archive.string() + "'";
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("unzip not started");
            return;
        }
        bytes = 0;
        // Reads until the pipe is at its end, so unzip can write everything before pclose waits
        // for it.
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            bytes += static_cast<std::int64_t>(n);
        ::pclose(pipe);
        benchmark::DoNotOptimize(buffer.data());
    }
    reportSizes(state, bytes);
}
// Unzip works in a child process, so only wall-clock time covers its share; the other two use it
// as well to stay comparable.
BENCHMARK(BM_UnzipPipe)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
