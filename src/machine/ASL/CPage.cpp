/*
 * Reads one memory page from the text of a hex file, record by record. readFrom takes count,
 * address, type, data and checksum through CHexFields, collects the data bytes and stops at a full
 * page, a record that is not data, or a fault. The ":" of the first record must already be
 * consumed, since reading begins at its count. Faults are not thrown: damage keeps the first one
 * as text in the page.
 */
#include "machine/ASL/CPage.h"

#include <atomic>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "machine/ASL/TraceChannel.h"
#include "serialisation/SERI/IInputStreamer.h"

namespace ASL {

QEL_DEFINE_POOL(CPage, 64);

namespace {

// Shared by all pages and atomic, so it may be set on one thread and read on another. It must be
// set before reading: at 0 the loop in readFrom never runs and the page stays empty.
std::atomic<std::int32_t> s_pageSizeWords{0};

// Hexadecimal fields of one record; any fault ends the reading for good.
class CHexFields {
public:
    explicit CHexFields(SERI::IInputStreamer& streamer) : m_streamer(streamer) {}

    // count characters as one number; false when they are missing or not hexadecimal.
    bool read(std::int32_t count, std::uint32_t& value)
    {
        // Room for four digits, the width of the address, so count must not exceed 4.
        char text[4] = {};
        if (!m_good || m_streamer.readRaw(text, count) != count) return fail("the file ends inside a record");
        value = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t digit = digitOf(text[i]);
            if (digit < 0) return fail("a field is not hexadecimal");
            // The most significant digit comes first: "1F" gives 1 * 16 + 15 = 31.
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }
    bool good() const { return m_good; }
    const char* fault() const { return m_fault; }

private:
    static std::int32_t digitOf(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }
    bool fail(const char* fault)
    {
        // The first fault is kept, since later reads fail only as a consequence of it.
        if (m_good) m_fault = fault;
        m_good = false;
        return false;
    }

    SERI::IInputStreamer& m_streamer;
    bool m_good = true;
    const char* m_fault = "";
};

}  // namespace

void CPage::setPageSizeWords(std::int32_t words)
{
    s_pageSizeWords.store(words);
}

std::int32_t CPage::getPageSizeWords()
{
    return s_pageSizeWords.load();
}

SERI::IOutputStreamer& CPage::writeTo(SERI::IOutputStreamer& streamer)
{
    // Pages are only ever read from a stream, so writing one is a failed check.
    QEL_ASSERT(false);
    return streamer;
}

bool CPage::expect(const char* text, SERI::IInputStreamer& streamer)
{
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    std::string read(static_cast<std::size_t>(length), '\0');
    if (length == 0) return true;
    return streamer.readRaw(read.data(), length) == length && read == text;
}

void CPage::damage(const std::string& fault)
{
    if (m_fault.empty()) m_fault = fault;
}

SERI::IInputStreamer& CPage::readFrom(SERI::IInputStreamer& streamer)
{
    // The size is set in words of two bytes: 64 words make 128 bytes, or eight records of 16.
    const std::int32_t pageBytes = 2 * getPageSizeWords();
    CHexFields fields(streamer);
    std::int32_t total = 0;
    std::uint32_t nextAddress = 0;
    bool first = true;
    bool goOn = true;
    while (goOn && total < pageBytes && fields.good()) {
        std::uint32_t count = 0;
        std::uint32_t address = 0;
        std::uint32_t type = 0;
        if (!fields.read(2, count) || !fields.read(4, address) || !fields.read(2, type)) break;
        // The checksum covers single bytes, so the address goes in as its high and low halves.
        std::uint32_t checksum = count + (address >> 8) + (address & 0xFF) + type;
        if (first) {
            // Records count in bytes, the page address in words: 0x0100 becomes 0x80.
            m_wordAddress = static_cast<std::int32_t>(address / 2);
            nextAddress = address;
            first = false;
        } else if (address != nextAddress && type == 0) {
            damage("a record does not follow the one before it");
        }
        // Reading cannot go on behind such a count, so this fault ends the loop, while a wrong
        // address or checksum only marks the page and the next record is still read.
        if (count > static_cast<std::uint32_t>(kMaxRecordBytes)) {
            damage("a record holds more than 16 data bytes");
            break;
        }
        if (type != 0) {
            goOn = false;
            if (type != 1) damage("a record is neither data nor end of file");
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t byte = 0;
            if (!fields.read(2, byte)) break;
            checksum += byte;
            // Bytes of other record types count towards the checksum but do not enter the page.
            if (type == 0) m_data.push_back(static_cast<std::uint8_t>(byte));
        }
        std::uint32_t recordChecksum = 0;
        if (!fields.read(2, recordChecksum)) break;
        // The checksum is the two's complement of the sum's low byte. The end record 00 0000 01
        // sums to 1 and needs 0x100 - 1 = 0xFF; the outer mask turns 0x100 into 0 when the low
        // byte is 0.
        if (recordChecksum != ((0x100 - (checksum & 0xFF)) & 0xFF)) {
            trace(TCSI::Level::Error, "Read KMT-Application-Software: Checksum-error");
            damage("a record checksum does not fit");
        }
        char lineEnd[2] = {};
        // Exactly two characters are skipped as the line end; their content and number go
        // unchecked, so the last line may lack them.
        streamer.readRaw(lineEnd, 2);
        if (type != 0) break;
        total += static_cast<std::int32_t>(count);
        nextAddress += count;
        // The next ":" is consumed only while the page has room. After a full page it stays in the
        // stream for whoever reads on.
        if (total < pageBytes) goOn = expect(":", streamer);
    }
    if (!fields.good()) damage(fields.fault());
    m_size = static_cast<std::int32_t>(m_data.size());
    // Happens when the last record straddles the limit: 120 bytes read plus a record of 16 make
    // 136 in a page of 128.
    if (m_size > pageBytes) damage("a record runs past the end of the page");
    if (m_size % 2 != 0) damage("the page holds an odd number of bytes");
    return streamer;
}

}  // namespace ASL
