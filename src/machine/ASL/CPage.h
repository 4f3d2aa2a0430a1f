// One flash page of the sensor foot's firmware: its data bytes in file order, their number and
// the word address of the page's first record. Pages come from the class's pool "CPage" of 64
// blocks (more from the heap). Reading a page from the firmware file comes with the download.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/ClassPool.h"

namespace ASL {

class CPage {
    QEL_DECLARE_POOL(CPage);

    CPage() = default;
    CPage(std::int32_t wordAddress, std::vector<std::uint8_t> data)
        : m_data(std::move(data)), m_size(static_cast<std::int32_t>(m_data.size())), m_wordAddress(wordAddress)
    {
    }

    std::int32_t getSize() const { return m_size; }
    std::int32_t getWordAddress() const { return m_wordAddress; }
    // The byte at the index; 0 outside the page.
    std::uint8_t getByte(std::int32_t index) const
    {
        return index >= 0 && index < m_size ? m_data[static_cast<std::size_t>(index)] : 0;
    }

private:
    std::vector<std::uint8_t> m_data;
    std::int32_t m_size = 0;
    std::int32_t m_wordAddress = 0;
};

}  // namespace ASL
