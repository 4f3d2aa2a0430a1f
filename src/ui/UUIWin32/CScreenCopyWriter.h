// Writes the host window's screen copies off the window thread: the window thread hands over
// the copied pixels and the file's name, a thread of the writer encodes the PNG and writes the
// file ("Screen copied to <path>" once it is there). Copies are bounded in rate and number: one
// is written at a time and one more may wait, a copy asked for less than minimumGapMs after the
// last one taken is skipped, and at most maximumCopies are made in a run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/peg/PegTypes.h"

namespace UUIWin32 {

class CScreenCopyWriter {
public:
    static constexpr std::int64_t minimumGapMs = 250;
    static constexpr std::uint32_t maximumCopies = 100;

    CScreenCopyWriter();
    // Writes what waits, then ends the thread.
    ~CScreenCopyWriter();
    CScreenCopyWriter(const CScreenCopyWriter&) = delete;
    CScreenCopyWriter& operator=(const CScreenCopyWriter&) = delete;

    // Takes the pixels (rows of pitch COLORVALs) for the data-root path; false, traced, when the
    // copy is skipped by the bounds. Any thread.
    bool take(const COLORVAL* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch, const std::string& path);
    // Waits up to the limit until every copy taken is written (or has failed).
    bool waitUntilWritten(std::chrono::milliseconds limit);
    // The copies taken in this run.
    std::uint32_t getTaken() const;

private:
    struct Copy {
        std::vector<COLORVAL> pixels;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::string path;
    };
    void run();
    static void write(const Copy& copy);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<Copy> m_waiting;
    bool m_writing = false;
    bool m_stop = false;
    std::uint32_t m_taken = 0;
    bool m_limitSaid = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastTaken;
    std::thread m_thread;
};

}  // namespace UUIWin32
