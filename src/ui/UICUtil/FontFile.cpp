/*
 * Turns a font file into a linked chain of glyph pages and frees such a chain. Bytes pass through
 * a counting reader, which knows how much of the file is left and so limits what a page may
 * allocate for its strike data. Each page is built under unique pointers and joins the chain only
 * when complete, so leaving the loop early frees the unfinished one. A file that breaks off still
 * yields the pages loaded so far.
 */
#include "ui/UICUtil/FontFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "platform/peg/PegFont.h"
#include "ui/UICUtil/TraceChannel.h"

namespace UICUtil {

namespace {

constexpr std::uint8_t kMagic0 = 0x34;
constexpr std::uint8_t kMagic1 = 0x12;
constexpr std::int32_t kHeaderSize = 144;
// 4 single bytes, three words at offsets 4 to 9, 14 unread bytes and the entry count at 24: 4 + 6
// + 14 + 2 = 26.
constexpr std::int32_t kPagePartSize = 26;

std::uint16_t word(const std::uint8_t* p)
{
    // Low byte first: the bytes 0x10 0x01 give 0x0110 = 272 on a machine of either byte order.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Reads from the file and counts down what is left of it.
class CountedReader {
public:
    CountedReader(FSAI::IReader& reader, std::int64_t remaining) : m_reader(reader), m_remaining(remaining) {}
    std::int32_t read(void* buffer, std::int32_t count)
    {
        if (count <= 0) return 0;
        const std::int32_t got = m_reader.isGood() ? m_reader.read(buffer, count) : 0;
        // A negative result counts as nothing read, so the remainder never grows and callers need
        // only compare with the count they asked for.
        m_remaining -= got > 0 ? got : 0;
        return got > 0 ? got : 0;
    }
    std::int64_t remaining() const { return m_remaining; }
    bool good() const { return m_reader.isGood(); }

private:
    FSAI::IReader& m_reader;
    std::int64_t m_remaining;
};

}  // namespace

void freeFontFile(PegFont* chain)
{
    while (chain != nullptr) {
        // The link is fetched before its page is deleted. The arrays go with delete[] because
        // loadFontFile allocates them with new[].
        PegFont* next = const_cast<PegFont*>(chain->pNext);
        delete[] chain->pOffsets;
        delete[] chain->pData;
        delete chain;
        chain = next;
    }
}

PegFont* loadFontFile(const std::string& path)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return nullptr;
    PegFont* first = nullptr;
    PegFont* last = nullptr;
    // The file ended inside a page (a read came short).
    bool cut = false;
    MMU::CRcPtr<FSAI::IReader> reader(files->openReader(path));
    if (!reader.isNull() && reader->isGood()) {
        reader->seek(0, FSAI::kFromEnd);
        // The position at the end of the file is its size; a negative one is taken as 0 below.
        const std::int32_t size = reader->getPosition();
        reader->seek(0, FSAI::kFromStart);
        CountedReader in(*reader.get(), size > 0 ? size : 0);
        std::uint8_t magic[2] = {0, 0};
        in.read(&magic[0], 1);
        in.read(&magic[1], 1);
        // An empty or unreadable file leaves both bytes 0 and fails here too; the load-failure
        // trace then follows as well.
        if (magic[0] != kMagic0 || magic[1] != kMagic1) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "Fontfile does not contain valid magic number");
        } else {
            std::uint8_t skipped = 0;
            // The header is counted after the two magic bytes, so the first page starts at offset
            // 2 + 144 = 146.
            for (std::int32_t i = 0; i < kHeaderSize && in.remaining() > 0; ++i) in.read(&skipped, 1);
            while (in.remaining() > 0 && in.good()) {
                std::uint8_t part[kPagePartSize];
                // A reader that has failed returns 0 here, so the loop ends even though the
                // remainder no longer shrinks.
                if (in.read(part, kPagePartSize) < kPagePartSize) {
                    cut = true;
                    break;
                }
                auto page = std::make_unique<PegFont>();
                page->uType = part[0];
                page->uAscent = part[1];
                page->uDescent = part[2];
                page->uHeight = part[3];
                page->wBytesPerLine = word(part + 4);
                page->wFirstChar = word(part + 6);
                page->wLastChar = word(part + 8);
                const std::uint16_t entries = word(part + 24);
                // Never a zero-length array: a page without entries gets the single zeroed offset
                // that its count of 1 stands for.
                auto offsets = std::make_unique<std::uint16_t[]>(entries ? entries : 1);
                std::uint8_t raw[2];
                for (std::uint16_t i = 0; i < entries; ++i) {
                    // Cleared for each entry, so an offset missing from the file becomes 0 and not
                    // the previous one.
                    raw[0] = raw[1] = 0;
                    if (in.read(raw, 2) < 2) cut = true;
                    offsets[i] = word(raw);
                }
                std::uint8_t length[4] = {0, 0, 0, 0};
                const bool lengthRead = in.read(length, 4) == 4;
                cut = cut || !lengthRead;
                const std::uint32_t dataLength =
                    !lengthRead ? 0u
                                           : std::uint32_t(length[0]) | std::uint32_t(length[1]) << 8 |
                                                 std::uint32_t(length[2]) << 16 | std::uint32_t(length[3]) << 24;
                // Reached for the end mark and for a length that could not be read; the page at
                // hand is dropped in both cases.
                if (dataLength == 0) break;
                // No more than the file holds; what a cut-off page misses stays zero.
                const std::uint32_t kept = static_cast<std::uint32_t>(
                    std::min<std::int64_t>(dataLength, std::max<std::int64_t>(in.remaining(), 1)));
                // With a stated length of 1000 and 300 bytes left, 300 are allocated and the page
                // counts as cut. With nothing left, one zero byte is kept, so the page still has
                // data.
                auto data = std::make_unique<std::uint8_t[]>(kept);
                std::memset(data.get(), 0, kept);
                if (in.read(data.get(), static_cast<std::int32_t>(kept)) < static_cast<std::int32_t>(kept) || kept < dataLength) cut = true;
                // An entry count of 0 would leave the kit's lookup unbounded: one empty entry
                // bounds it (no glyph of such a page is drawn).
                page->wOffsetCount = entries ? entries : 1;
                // The kept length, not the stated one, since it is the real size of the buffer.
                page->dDataLength = kept;
                // Ownership passes to the raw pointers of the page; from here only freeFontFile
                // lets them go.
                page->pOffsets = offsets.release();
                page->pData = data.release();
                PegFont* loaded = page.release();
                if (last != nullptr) {
                    last->pNext = loaded;
                } else {
                    first = loaded;
                }
                last = loaded;
            }
        }
    }
    if (first == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Failed to load fontfile: ", path.c_str());
    } else if (cut) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Fontfile ", path.c_str(),
                  " ends inside a page: the glyphs it lacks stay blank");
    }
    return first;
}

}  // namespace UICUtil
