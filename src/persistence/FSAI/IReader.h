// A byte reader of a file or of an archive member, made by the file-access factory or by
// a file container. It is reference counted: holders that share it use addRef/release
// (CRcPtr), the last release closes it; an only holder may delete it instead.
#pragma once

#include <cstdint>

#include "framework/MMU/CRefCounted.h"

namespace FSAI {

// Origins of seek.
enum SeekOrigin : std::int32_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

class IReader : public MMU::CRefCounted {
public:
    ~IReader() override;

    // The byte position; -1 and the good flag cleared when it cannot be told.
    virtual std::int32_t getPosition() = 0;
    // True while the reader is open and no error and no end of the data was met.
    virtual bool isGood() const = 0;
    // Reads up to count bytes and answers how many were read. A short read (end of the
    // data or an error) clears the good flag; a reader that is not good reads nothing.
    virtual std::int32_t read(void* buffer, std::int32_t count) = 0;
    // Moves to offset from the origin; answers success and sets the good flag to it.
    virtual bool seek(std::int32_t offset, std::int32_t origin) = 0;
    // Whether a read met an error rather than the end of the data (the good flag is then
    // clear too). Readers of data held in memory never fail.
    virtual bool hasFailed() const { return false; }
};

}  // namespace FSAI
