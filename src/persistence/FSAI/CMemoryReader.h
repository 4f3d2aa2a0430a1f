// A reader over bytes it owns in memory, such as an unpacked archive member.
#pragma once

#include <string>

#include "persistence/FSAI/IReader.h"

namespace FSAI {

class CMemoryReader : public IReader {
public:
    explicit CMemoryReader(std::string bytes) : m_bytes(std::move(bytes)) {}

    std::int32_t getPosition() override { return static_cast<std::int32_t>(m_position); }
    bool isGood() const override { return m_good; }
    std::int32_t read(void* buffer, std::int32_t count) override;
    bool seek(std::int32_t offset, std::int32_t origin) override;

private:
    std::string m_bytes;
    std::size_t m_position = 0;
    bool m_good = true;
};

}  // namespace FSAI
