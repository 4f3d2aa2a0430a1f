// The binary typed reader over one received message of a protocol port; it owns the bytes and
// gives their buffer back for the next message when it goes.
#pragma once

#include <string>

#include "serialisation/SERI/CBinaryBufferReader.h"

namespace SPDI {

namespace detail {
struct CSpdReaderBytes {
    std::string bytes;
};
}  // namespace detail

class CSpdReader : private detail::CSpdReaderBytes, public SERI::CBinaryBufferReader {
public:
    explicit CSpdReader(std::string message);
    ~CSpdReader() override;

    // The bytes not read yet, without a copy; the reader then holds nothing more.
    std::string takeRest();
};

}  // namespace SPDI
