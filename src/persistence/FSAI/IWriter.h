// A byte writer of a file, made by the file-access factory. Deleting it (or releasing
// its last reference) closes the file; close does so and tells whether it succeeded.
#pragma once

#include <cstdint>

#include "framework/MMU/CRefCounted.h"

namespace FSAI {

class IWriter : public MMU::CRefCounted {
public:
    ~IWriter() override;

    // The current byte offset; -1 and the good flag cleared when it cannot be told.
    virtual std::int32_t getPosition() = 0;
    // True while the file is open and no operation has failed.
    virtual bool isGood() const = 0;
    // Moves to offset from the origin (SeekOrigin); answers success.
    virtual bool seek(std::int32_t offset, std::int32_t origin) = 0;
    // Writes the bytes and answers how many were written; a short write clears the good
    // flag, and a writer that is not good writes nothing.
    virtual std::int32_t write(const void* data, std::int32_t count) = 0;
    // Gives the store up: nothing more is written, and a writer that writes its file anew
    // leaves the file as it was when it is closed.
    virtual void discard() = 0;
    // Closes the file now and answers whether everything written is in the file: a writer
    // that writes its file anew puts it in place only here. Nothing is written after it.
    virtual bool close() = 0;
};

}  // namespace FSAI
