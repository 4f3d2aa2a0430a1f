// An owned block of at most 65,535 bytes: the binary payload of serialised objects.
// The array frees its block when destroyed, resized, assigned or given another block;
// copies copy the bytes.
#pragma once

#include <cstdint>

namespace BTI {

class CByteArray {
public:
    CByteArray();
    // A block of that many bytes, contents undefined.
    explicit CByteArray(std::uint16_t length);
    CByteArray(const CByteArray& other);
    ~CByteArray();

    CByteArray& operator=(const CByteArray& other);

    // Replaces the block by a new one of n bytes; the old contents are lost.
    void resize(std::uint16_t n);
    // Frees the block and takes ownership of the given one (allocated with new[]).
    void assign(unsigned char* block, std::uint16_t n);
    // Hands the block to the caller (who frees it with delete[]) and leaves the array empty.
    unsigned char* release();

    unsigned char* getData() { return m_data; }
    const unsigned char* getConstData() const { return m_data; }
    std::uint16_t getSize() const { return m_length; }

private:
    void freeBlock();

    unsigned char* m_data = nullptr;
    std::uint16_t m_length = 0;
};

}  // namespace BTI
