/*
 * Keeps one sewing combination in memory and changes it on request: a load replaces it, other
 * messages insert, replace or remove patterns, and a save writes it out as text. Input is parsed
 * into a local entry before the mutex is taken, so unreadable input leaves the combination as it
 * was. After a successful change, answer builds a snapshot of the whole combination under the lock
 * and sends it once the lock is released. Handlers must therefore leave their locked block before
 * calling answer, which takes the same mutex.
 */
#include "ui/UICSew/CSewPatternControlStandIn.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CRwParamSet.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"
#include "ui/UICSew/TraceChannel.h"

namespace UICSew {

namespace {

constexpr std::size_t kMaxStandInEntryBytes = 1 << 20;

// A negative value leaves the number out, so an insert after -1 is traced without one; the replace
// and remove handlers pass 0 for a negative index where they want a number shown.
void traceStandIn(const char* what, std::int64_t value = -1)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::In, "CSewPatternControlStandIn: ", what,
              value >= 0 ? " " : "", value >= 0 ? std::to_string(value) : std::string());
}

}  // namespace

CSewPatternControlStandIn::CSewPatternControlStandIn()
{
    // These five kinds match the five onMsgSew handlers below; the other load message arrives
    // through CLoadReceiver.
    for (const std::int32_t kind : {MSBI::kMsgSewLoadNewCombination, MSBI::kMsgSewLoadAndInsertCombination,
                                    MSBI::kMsgSewLoadCombinationAndReplacePattern, MSBI::kMsgSewRemovePatternFromCombination,
                                    MSBI::kMsgSewSaveCombination}) {
        setAccepting(kind, true);
    }
}

CSewPatternControlStandIn::~CSewPatternControlStandIn()
{
    // Done in this destructor, while the mutex and the combination that the handlers use still
    // exist.
    unsubscribeOnDestruction();
}

// Reads words followed by two integers, with any white space between them. "pattern 2 4 segment 1
// 3 stitch 100 -50" gives one pattern with repeat 2 and type 4, holding segment 1 with 3
// repetitions and one stitch. Empty text gives an entry without patterns. On failure the caller's
// entry is untouched, which lets load try the other format next.
bool CSewPatternControlStandIn::parse(const std::string& text, CEntry& entry)
{
    std::istringstream in(text);
    CEntry read;
    std::string word;
    while (in >> word) {
        long long a = 0, b = 0;
        if (!(in >> a >> b)) return false;
        // Checked before the narrowing casts below, so both numbers fit 32 bits.
        const bool small = a >= -100000000 && a <= 100000000 && b >= -100000000 && b <= 100000000;
        if (!small) return false;
        if (word == "combination") {
            read.x = std::int32_t(a);
            read.y = std::int32_t(b);
        } else if (word == "pattern") {
            if (a < 1 || a > 65535 || read.patterns.size() >= 70) return false;
            read.patterns.push_back(CPatternText{std::uint16_t(a), std::int32_t(b), {}});
        } else if (word == "segment") {
            // A segment belongs to the latest pattern and a stitch to the latest segment, so
            // either one without its parent is refused.
            if (read.patterns.empty() || a < 0 || a > 65535 || b < 1 || b > 65535) return false;
            read.patterns.back().segments.push_back(CPatternText::CSegment{std::uint16_t(a), std::uint16_t(b), {}});
        } else if (word == "stitch") {
            if (read.patterns.empty() || read.patterns.back().segments.empty()) return false;
            read.patterns.back().segments.back().stitches.emplace_back(std::int32_t(a), std::int32_t(b));
        } else {
            return false;
        }
    }
    entry = std::move(read);
    return true;
}

namespace {

// The millimetres between the tags within the action, as micrometres; 0 without the tag.
bool standInMillimetres(std::string_view action, std::string_view open, std::string_view close, std::int32_t& out)
{
    // A missing tag is valid and leaves 0, while an opening tag without its closing one fails.
    // "<X>1.5</X>" gives 1500.
    out = 0;
    const std::size_t at = action.find(open);
    if (at == std::string_view::npos) return true;
    const std::size_t from = at + open.size(), to = action.find(close, from);
    if (to == std::string_view::npos) return false;
    double mm = 0;
    const std::from_chars_result r = std::from_chars(action.data() + from, action.data() + to, mm);
    // The whole text between the tags must be the number, so "1.5mm" fails. The range test is
    // written as a negation so that NaN fails too, and it keeps the scaled result within 32 bits.
    if (r.ec != std::errc() || r.ptr != action.data() + to || !(mm > -100000.0 && mm < 100000.0)) return false;
    out = std::int32_t(std::lround(mm * 1000.0));
    return true;
}

}  // namespace

// Searches for tags instead of parsing the markup: an action reaches from its opening tag to the
// next one, or to the end of the text, and gives one stitch. Text without any action is refused.
bool CSewPatternControlStandIn::parseStitchProgram(const std::string& text, CEntry& entry)
{
    static constexpr std::string_view kAction = "<Element TYPE='Action'>";
    if (text.find("<ElementTreePacker") == std::string::npos) return false;
    CPatternText::CSegment segment;
    for (std::size_t at = text.find(kAction); at != std::string::npos;) {
        const std::size_t next = text.find(kAction, at + kAction.size());
        const std::string_view action = std::string_view(text).substr(at, next == std::string::npos ? std::string::npos : next - at);
        std::int32_t dx = 0, dy = 0, feed = 0;
        if (!standInMillimetres(action, "<X>", "</X>", dx) || !standInMillimetres(action, "<Y>", "</Y>", dy) ||
            !standInMillimetres(action, "<FFX>", "</FFX>", feed) || segment.stitches.size() >= 100000) {
            return false;
        }
        // The feed is added to the x step: X 1.5 and FFX 0.5 give 1500 + 500 = 2000.
        segment.stitches.emplace_back(dx + feed, dy);
        at = next;
    }
    if (segment.stitches.empty()) return false;
    CEntry read;
    // The whole program becomes a single pattern with repeat 1 and type 4.
    read.patterns.push_back(CPatternText{1, 4, {segment}});
    entry = std::move(read);
    return true;
}

// Writes the words that parse reads, parents before children, because parse attaches a line to the
// latest pattern or segment. A change to one of the two functions needs the same change in the
// other.
std::string CSewPatternControlStandIn::format(const CEntry& entry)
{
    std::ostringstream out;
    out << "combination " << entry.x << ' ' << entry.y << '\n';
    for (const CPatternText& pattern : entry.patterns) {
        out << "pattern " << pattern.repeat << ' ' << pattern.type << '\n';
        for (const CPatternText::CSegment& segment : pattern.segments) {
            out << "segment " << segment.id << ' ' << segment.repetitions << '\n';
            for (const auto& [dx, dy] : segment.stitches) out << "stitch " << dx << ' ' << dy << '\n';
        }
    }
    return out.str();
}

MMU::CRcPtrConst<MSBI::CSewCombinationStitches> CSewPatternControlStandIn::stitchesOf(const CEntry& entry)
{
    MMU::CRcPtr<MSBI::CSewCombinationStitches> stitches(new MSBI::CSewCombinationStitches(entry.x, entry.y));
    std::uint16_t index = 0;
    for (const CPatternText& text : entry.patterns) {
        MMU::CRcPtr<MSBI::CSewPatternStitches> pattern(new MSBI::CSewPatternStitches(index++, text.repeat));
        auto set = std::make_shared<PARI::CRwParamSet>();
        // The type is not an argument of the pattern's constructor here; it travels as parameter
        // 59 in the pattern's own set.
        set->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(59, new PARI::CVariant(text.type))));
        pattern->setParamSet(set);
        for (const CPatternText::CSegment& s : text.segments) {
            MMU::CRcPtr<MSBI::CSewSegmentStitches> segment(new MSBI::CSewSegmentStitches(s.id, s.repetitions));
            for (const auto& [dx, dy] : s.stitches) segment->addStitch(MSBI::CSewStitch{0, 1, 0, 0, dx, dy});
            pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(segment.get()));
        }
        stitches->addPattern(MMU::CRcPtrConst<MSBI::CSewPatternStitches>(pattern.get()));
    }
    return MMU::CRcPtrConst<MSBI::CSewCombinationStitches>(stitches.get());
}

std::size_t CSewPatternControlStandIn::getPatternCount()
{
    std::lock_guard lock(m_mutex);
    return m_combination.patterns.size();
}

bool CSewPatternControlStandIn::readAll(FSAI::IReader* reader, std::string& text)
{
    if (reader == nullptr) return false;
    char buffer[4096];
    while (reader->isGood()) {
        const std::int32_t n = reader->read(buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
        // Tested after appending, so the text can pass the limit by at most one buffer before it
        // is refused; exactly 1048576 bytes are accepted.
        if (text.size() > kMaxStandInEntryBytes) return false;
    }
    return true;
}

bool CSewPatternControlStandIn::load(FSAI::IReader* reader, CEntry& entry, const char* what)
{
    std::string text;
    // The plain text form is tried first. Markup fails there at its first word, and only then is
    // it searched as a stitch program.
    if (readAll(reader, text) && (parse(text, entry) || parseStitchProgram(text, entry))) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::In, "CSewPatternControlStandIn: ", what,
              ": the entry cannot be read, nothing changed");
    return false;
}

void CSewPatternControlStandIn::answer(bool newCombination)
{
    MMU::CRcPtrConst<MSBI::CSewCombinationStitches> stitches;
    {
        std::lock_guard lock(m_mutex);
        stitches = stitchesOf(m_combination);
    }
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager == nullptr ? nullptr : manager->getMsgBus();
    // Sent outside the lock, so a receiver that asks for the pattern count does not wait on this
    // thread. Without a manager or bus the change stays but is not announced.
    if (bus != nullptr) bus->send(new MSBI::CMsgSewStitchSnapShot(newCombination, stitches));
}

CSewPatternControlStandIn::CLoadReceiver::CLoadReceiver(CSewPatternControlStandIn* standIn) : m_standIn(standIn)
{
    // Set before subscribing, so the delivery mode already holds for the first message.
    setDirectDelivery(true);
    subscribe();
}

void CSewPatternControlStandIn::CLoadReceiver::receive(const SWCI::CMsgSWCLoadNewCombination& message)
{
    traceStandIn("load (CMsgSWCLoadNewCombination)");
    m_standIn->loadNew(message.getReader().get());
}

bool CSewPatternControlStandIn::loadNew(FSAI::IReader* reader)
{
    CEntry entry;
    if (!load(reader, entry, "load")) return false;
    {
        std::lock_guard lock(m_mutex);
        m_combination = std::move(entry);
    }
    answer(true);
    return true;
}

void CSewPatternControlStandIn::onMsgSewLoadNewCombination(const MSBI::CMsgSewLoadNewCombination& message)
{
    traceStandIn("load");
    loadNew(message.getStream().get());
}

void CSewPatternControlStandIn::onMsgSewLoadAndInsertCombination(const MSBI::CMsgSewLoadAndInsertCombination& message)
{
    traceStandIn("insert after", message.getInsertAfter());
    CEntry entry;
    if (!load(message.getStream().get(), entry, "insert")) return;
    {
        std::lock_guard lock(m_mutex);
        auto& patterns = m_combination.patterns;
        // The signed 64-bit type makes size - 1 equal -1 for an empty combination. With three
        // patterns, -1 inserts at the front, 0 after the first, and 99 becomes 2, which appends.
        const std::int64_t after = std::clamp<std::int64_t>(message.getInsertAfter(), -1, std::int64_t(patterns.size()) - 1);
        patterns.insert(patterns.begin() + std::ptrdiff_t(after + 1), entry.patterns.begin(), entry.patterns.end());
        // The surplus is cut from the end, whichever patterns stand there: 3 inserted in front of
        // 69 make 72, and the last two old ones go.
        if (patterns.size() > 70) patterns.resize(70);
    }
    answer(true);
}

void CSewPatternControlStandIn::onMsgSewLoadCombinationAndReplacePattern(
    const MSBI::CMsgSewLoadCombinationAndReplacePattern& message)
{
    traceStandIn("replace", message.getReplaceIndex());
    CEntry entry;
    if (!load(message.getStream().get(), entry, "replace")) return;
    {
        std::lock_guard lock(m_mutex);
        auto& patterns = m_combination.patterns;
        const std::int32_t at = message.getReplaceIndex();
        // The sign is tested before the unsigned cast. Returning here skips the answer, since
        // nothing changed.
        if (at < 0 || std::size_t(at) >= patterns.size()) {
            traceStandIn("replace: no pattern at", at < 0 ? 0 : at);
            return;
        }
        patterns.erase(patterns.begin() + at);
        // The entry may bring several patterns: replacing index 1 of A, B, C with X, Y gives A, X,
        // Y, C. The iterator is taken afresh because erase invalidates the old one.
        patterns.insert(patterns.begin() + at, entry.patterns.begin(), entry.patterns.end());
        if (patterns.size() > 70) patterns.resize(70);
    }
    answer(true);
}

void CSewPatternControlStandIn::onMsgSewRemovePatternFromCombination(const MSBI::CMsgSewRemovePatternFromCombination& message)
{
    const std::int32_t index = message.getPatternIndex();
    traceStandIn("remove", index < 0 ? 0 : index);
    {
        std::lock_guard lock(m_mutex);
        auto& patterns = m_combination.patterns;
        // A negative index removes all patterns but keeps the combination's x and y. An index past
        // the end changes nothing and sends no answer.
        if (index < 0) {
            patterns.clear();
        } else if (std::size_t(index) < patterns.size()) {
            patterns.erase(patterns.begin() + index);
        } else {
            return;
        }
    }
    answer(true);
}

void CSewPatternControlStandIn::onMsgSewSaveCombination(const MSBI::CMsgSewSaveCombination& message)
{
    traceStandIn("save");
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        // Formatting under the lock gives a consistent text, and writing after it keeps a slow
        // writer from blocking the other handlers.
        text = format(m_combination);
    }
    FSAI::IWriter* writer = message.getWriter().get();
    // A short write counts as a failure, which is only traced. The writer is not closed here; a
    // CSewEntryWriter passes its bytes on when it is closed or destroyed.
    if (writer == nullptr || writer->write(text.data(), std::int32_t(text.size())) != std::int32_t(text.size())) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::In, "CSewPatternControlStandIn: save: not written");
    }
}

}  // namespace UICSew
