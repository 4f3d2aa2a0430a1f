/*
 * Keeps the channels in a locked registry and picks the writer for each trace line. A channel
 * joins the list on construction, taking over a start level stored for its name, and leaves it on
 * destruction. For a line, getStream returns a null writer without a trace controller, a binary
 * record writer when the controller is connected, and otherwise a console writer that already
 * holds the readable prefix.
 */
#include "framework/TCSI/CTraceChannel.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "framework/OSSI/CMutex.h"
#include "framework/TCSI/CNullWriter.h"
#include "framework/TCSI/CStdOutWriter.h"
#include "framework/TCSI/CTraceWriter.h"
#include "framework/TCSI/ITraceController.h"
#include "framework/TCSI/TraceStartLevels.h"

namespace TCSI {

namespace {

// One lock covers the list, the start levels and, through getChannelListLock, the bookkeeping of
// the console lock.
struct ChannelRegistry {
    OSSI::CMutex lock;
    CTraceChannel::CChannelList* list = nullptr;
    // Made by the first start level; kept for the process's life, as the lock.
    std::map<std::string, std::int32_t>* startLevels = nullptr;
};


// Made before the first channel registers. It is never destroyed, so that a thread still
// tracing while the process exits finds its lock.
ChannelRegistry& registry()
{
    static ChannelRegistry* instance = new ChannelRegistry;
    return *instance;
}

// The published lookup2 mix of three 32-bit words.
inline void mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    // The steps rely on unsigned wrap-around, and their order and shift counts are part of the
    // result: a change would give the channels other hash ids.
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
}

inline std::uint32_t word(const unsigned char* k)
{
    // Built byte by byte with the lowest first, so the result depends neither on the machine's
    // byte order nor on alignment: the bytes 1, 2, 0, 0 give 0x0201.
    return std::uint32_t(k[0]) | (std::uint32_t(k[1]) << 8) | (std::uint32_t(k[2]) << 16) |
           (std::uint32_t(k[3]) << 24);
}

}  // namespace

std::uint32_t CTraceChannel::computeHashId(const char* name)
{
    // A null name hashes like an empty one.
    const auto* k = reinterpret_cast<const unsigned char*>(name ? name : "");
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(k)));
    std::uint32_t a = 0x9E3779B9u;
    std::uint32_t b = 0x9E3779B9u;
    std::uint32_t c = 1;  // initial value
    std::uint32_t len = length;
    while (len >= 12) {
        a += word(k);
        b += word(k + 4);
        c += word(k + 8);
        mix(a, b, c);
        k += 12;
        len -= 12;
    }
    // The full length goes in, not the remainder. A name of 15 characters runs the loop once, adds
    // 15 here, and its last 3 bytes go into a through cases 3, 2 and 1.
    c += length;
    // The tail byte by byte; the lowest byte of c holds the length.
    switch (len) {
    case 11: c += std::uint32_t(k[10]) << 24; [[fallthrough]];
    case 10: c += std::uint32_t(k[9]) << 16; [[fallthrough]];
    case 9: c += std::uint32_t(k[8]) << 8; [[fallthrough]];
    case 8: b += std::uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += std::uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += std::uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += std::uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += std::uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += std::uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    default: break;
    }
    mix(a, b, c);
    return c;
}

CTraceChannel::CTraceChannel(const char* name, std::int32_t defaultLevel)
    : m_defaultLevel(defaultLevel), m_hashId(computeHashId(name)), m_name(name), m_level(defaultLevel)
{
    ChannelRegistry& r = registry();
    OSSI::CMutexGuard guard(r.lock);
    if (r.list == nullptr) r.list = new CChannelList;
    r.list->push_back(this);
    if (r.startLevels == nullptr) return;
    // A start level stored before this channel existed replaces the default passed in, so it does
    // not matter whether the option or the channel comes first.
    const auto start = r.startLevels->find(name);
    if (start != r.startLevels->end()) setDefaultLevel(start->second);
}

// Stores the level for channels still to come and applies it to those already registered. False
// therefore means only that no channel of that name exists yet; the level is kept all the same.
// The loop goes on after a match because names need not be unique.
bool setStartLevel(const std::string& name, std::int32_t level)
{
    ChannelRegistry& r = registry();
    OSSI::CMutexGuard guard(r.lock);
    if (r.startLevels == nullptr) r.startLevels = new std::map<std::string, std::int32_t>;
    (*r.startLevels)[name] = level;
    bool found = false;
    if (r.list == nullptr) return found;
    for (CTraceChannel* channel : *r.list) {
        if (name != channel->getName()) continue;
        channel->setDefaultLevel(level);
        found = true;
    }
    return found;
}

// Affects only channels constructed afterwards; a level already applied to a channel stays its
// default.
void clearStartLevels()
{
    ChannelRegistry& r = registry();
    OSSI::CMutexGuard guard(r.lock);
    if (r.startLevels != nullptr) r.startLevels->clear();
}

CTraceChannel::~CTraceChannel()
{
    ChannelRegistry& r = registry();
    OSSI::CMutexGuard guard(r.lock);
    if (r.list == nullptr) return;
    auto it = std::find(r.list->begin(), r.list->end(), this);
    if (it != r.list->end()) r.list->erase(it);
    // The list goes with its last channel, and a later constructor makes a new one. The console
    // lock may outlive this call if console lines are still using it.
    if (r.list->empty()) {
        delete r.list;
        r.list = nullptr;
        CStdOutWriter::deleteConsoleLock();
    }
}

CTraceWriterPtr CTraceChannel::getStream(std::int32_t level, std::int32_t category)
{
    CTraceControllerUse controller;
    if (!controller) return CTraceWriterPtr(new CNullWriter);
    if (controller->isConnected()) {
        // The record carries hash id, level and category as numbers, where the console line spells
        // out their names.
        return CTraceWriterPtr(new CTraceWriter(m_hashId, level, category, controller->getWriter()));
    }
    // From here this thread holds the console lock until the last reference to the writer is
    // released. A caller that keeps the writer longer than its line blocks the console lines of
    // other threads.
    auto* console = new CStdOutWriter;
    console->writeCString(m_name);
    console->writeUChar('/');
    console->writeCString(getLevelName(level));
    console->writeUChar('/');
    console->writeCString(getCategoryName(category));
    console->writeCString("> ");
    return CTraceWriterPtr(console);
}

CTraceWriterPtr CTraceChannel::getLogStream(const char* fileName)
{
    CTraceControllerUse controller;
    if (!controller) return CTraceWriterPtr(new CNullWriter);
    return controller->createFileWriter(fileName);
}

bool CTraceChannel::isLogging() const
{
    CTraceControllerUse controller;
    // Without a controller the test stops at the first operand and the answer is false.
    return controller && controller->isLogToFileEnabled();
}

const char* CTraceChannel::getLevelName(std::int32_t level)
{
    switch (level) {
    case Level::FatalError: return "FatalError";
    case Level::Error: return "Error";
    case Level::Warning: return "Warning";
    case Level::Info: return "Info";
    // Also catches numbers not listed above, so Off in a line can stand for an unknown level.
    default: return "Off";
    }
}

const char* CTraceChannel::getCategoryName(std::int32_t category)
{
    switch (category) {
    case Category::Default: return "Default";
    case Category::In: return "In";
    case Category::Out: return "Out";
    case Category::Processing: return "Processing";
    case Category::Master: return "Master";
    case Category::Slave: return "Slave";
    case Category::Manual: return "Manual";
    case Category::Hardware: return "Hardware";
    default: return "Undefined";
    }
}

CTraceChannel::CChannelList& CTraceChannel::getChannelList()
{
    // This guard ends with the return, so a caller must already hold getChannelListLock around
    // both the call and the walk; otherwise the last channel's destructor could delete the list
    // meanwhile. With no channel registered the caller gets a new, empty list.
    ChannelRegistry& r = registry();
    OSSI::CMutexGuard guard(r.lock);
    if (r.list == nullptr) r.list = new CChannelList;
    return *r.list;
}

OSSI::CMutex& CTraceChannel::getChannelListLock()
{
    return registry().lock;
}

}  // namespace TCSI
