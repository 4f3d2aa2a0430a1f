/*
 * Hands screen copies from the caller to a writer thread through a single waiting slot, guarded by
 * one lock and one condition variable. The caller's pixels are copied under the lock, while
 * encoding and file access run without it, so a slow disk does not hold up the caller.
 */
#include "ui/UUIWin32/CScreenCopyWriter.h"

#include <algorithm>

#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "platform/HeapUse.h"
#include "platform/peg/PegPngConvert.h"
#include "ui/UUIWin32/TraceChannel.h"

namespace UUIWin32 {

// m_thread is the last member, so the lock and the state that run() uses exist before the thread
// starts.
CScreenCopyWriter::CScreenCopyWriter() : m_thread([this] { run(); }) {}

CScreenCopyWriter::~CScreenCopyWriter()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock, so that the writer cannot miss it between testing its condition and
        // going to sleep.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool CScreenCopyWriter::take(const COLORVAL* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                             const std::string& path)
{
    const auto now = std::chrono::steady_clock::now();
    std::unique_lock lock(m_lock);
    if (m_taken >= maximumCopies) {
        // The warning comes once a run; later requests over the limit are refused silently.
        if (!m_limitSaid) {
            m_limitSaid = true;
            lock.unlock();
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "The screen copy is skipped: ", maximumCopies,
                      " copies were made in this run, the most a run makes");
        }
        return false;
    }
    // Only copies taken move m_lastTaken: after one at 0 ms, requests at 100 and 200 ms are
    // skipped, yet one at 260 ms passes this test.
    if (m_lastTaken && now - *m_lastTaken < std::chrono::milliseconds(minimumGapMs)) {
        lock.unlock();
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "The screen copy is skipped: the last was taken less than ",
                  static_cast<std::int32_t>(minimumGapMs), " ms ago");
        return false;
    }
    if (m_waiting) {
        lock.unlock();
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default,
                  "The screen copy is skipped: two copies are being written");
        return false;
    }
    Copy copy;
    copy.width = width;
    copy.height = height;
    copy.path = path;
    copy.pixels.resize(std::size_t(width) * std::size_t(height));
    for (std::int32_t y = 0; y < height; ++y) {
        // Pitch counts pixels here, and the copy drops the gap between rows: with width 100 and
        // pitch 320, row 2 moves from offset 640 to 200.
        std::copy_n(pixels + std::size_t(y) * std::size_t(pitch), width, copy.pixels.data() + std::size_t(y) * std::size_t(width));
    }
    m_waiting = std::move(copy);
    m_lastTaken = now;
    ++m_taken;
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool CScreenCopyWriter::waitUntilWritten(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, limit, [this] { return !m_waiting && !m_writing; });
}

std::uint32_t CScreenCopyWriter::getTaken() const
{
    std::lock_guard lock(m_lock);
    return m_taken;
}

void CScreenCopyWriter::run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_waiting; });
        // A waiting copy goes before a stop: it is written first, and the next pass ends the
        // thread.
        if (!m_waiting) return;
        std::optional<Copy> copy = std::move(m_waiting);
        // A moved-from optional still holds a value; without the reset the slot would stay taken
        // and the loop would write again.
        m_waiting.reset();
        // Set before the lock is released, so that waitUntilWritten does not see an empty slot and
        // take the copy for finished.
        m_writing = true;
        lock.unlock();
        write(*copy);
        // The pixels and the picture leave no pages behind in the writer's arena.
        copy.reset();
        host::releaseFreeHeap();
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}

void CScreenCopyWriter::write(const Copy& copy)
{
    std::vector<std::uint8_t> png;
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    const std::size_t slash = copy.path.rfind('\\');
    // The lines name the file as the person finds it in the data folder, with its "/".
    std::string shown = copy.path;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    if (files == nullptr || !PegEncodePng(copy.pixels.data(), copy.width, copy.height, copy.width, png)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The screen copy ", shown, " cannot be made");
        return;
    }
    // A path without a backslash has no folder to create.
    if (slash != std::string::npos) files->createFolder(copy.path.substr(0, slash));
    if (!FSAI::replaceFileBytes(copy.path, std::string(png.begin(), png.end()))) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The screen copy ", shown, " cannot be written");
        return;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Screen copied to ", shown);
}

}  // namespace UUIWin32
