// One flash page of the sensor foot's firmware, read from an Intel HEX file: its data bytes in
// file order, their number and the word address of its first record. The page size is one
// number for the process, in 16-bit words, set from the foot's answer (setPageSizeWords); a
// page reads data records until it holds twice that many bytes or a record of another type
// ends it. Records after a page's first are taken as following it without a gap.
//
// Reading checks what the download relies on and marks the page damaged (isDamaged, with the
// reason) instead of passing it on: a record checksum that does not fit (also traced as
// "Read KMT-Application-Software: Checksum-error"), a field that is not hexadecimal, a record
// cut off by the end of the file, more than 16 data bytes in a record, a record that does not
// follow the one before it, a record type other than data (0) and end of file (1), a page
// that ends past its size or holds an odd number of bytes. Lines end in CR LF.
//
// Pages come from the class's pool "CPage" of 64 blocks (more from the heap).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/ClassPool.h"
#include "serialisation/SERI/ISerializable.h"

namespace ASL {

class CPage : public SERI::ISerializable {
    QEL_DECLARE_POOL(CPage);

    static constexpr std::int32_t kMaxRecordBytes = 16;

    CPage() = default;
    CPage(std::int32_t wordAddress, std::vector<std::uint8_t> data)
        : m_data(std::move(data)), m_size(static_cast<std::int32_t>(m_data.size())), m_wordAddress(wordAddress)
    {
    }

    // Reads one page; the caller has consumed the ':' of its first record.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    // Pages are only read (a failed check).
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    const char* getName() const override { return "PAGE"; }

    // Reads as many characters as the text has: true when they all came and equal it.
    static bool expect(const char* text, SERI::IInputStreamer& streamer);

    std::int32_t getSize() const { return m_size; }
    std::int32_t getWordAddress() const { return m_wordAddress; }
    // The byte at the index; 0 outside the page.
    std::uint8_t getByte(std::int32_t index) const
    {
        return index >= 0 && index < m_size ? m_data[static_cast<std::size_t>(index)] : 0;
    }
    bool isDamaged() const { return !m_fault.empty(); }
    const std::string& getFault() const { return m_fault; }

    static void setPageSizeWords(std::int32_t words);
    static std::int32_t getPageSizeWords();

private:
    void damage(const std::string& fault);

    std::vector<std::uint8_t> m_data;
    std::int32_t m_size = 0;
    std::int32_t m_wordAddress = 0;
    std::string m_fault;
};

}  // namespace ASL
