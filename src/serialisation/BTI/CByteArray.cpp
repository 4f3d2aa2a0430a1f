/*
 * Owns one heap block and its 16-bit length, replacing the block whole instead of growing it.
 * Resizing, assigning and destruction go through freeBlock, which also resets both fields, while
 * release gives the block away without freeing it.
 */
#include "serialisation/BTI/CByteArray.h"

#include <cstring>
#include <new>

#include "framework/TCSI/Assertion.h"

namespace BTI {

namespace {

unsigned char* allocateBlock(std::uint16_t n)
{
    // A length of 0 yields null, so the copying code skips memcpy when the length is 0.
    if (n == 0) return nullptr;
    auto* block = new (std::nothrow) unsigned char[n];
    QEL_ASSERT(block != nullptr);
    return block;
}

}  // namespace

CByteArray::CByteArray() = default;

CByteArray::CByteArray(std::uint16_t length) : m_data(allocateBlock(length)), m_length(length) {}

CByteArray::CByteArray(const CByteArray& other)
    : m_data(allocateBlock(other.m_length)), m_length(other.m_length)
{
    if (m_length != 0) std::memcpy(m_data, other.m_data, m_length);
}

CByteArray::~CByteArray()
{
    freeBlock();
}

CByteArray& CByteArray::operator=(const CByteArray& other)
{
    // resize frees the old block, so a self-assignment would lose its bytes before they are
    // copied.
    if (this == &other) return *this;
    resize(other.m_length);
    if (m_length != 0) std::memcpy(m_data, other.m_data, m_length);
    return *this;
}

void CByteArray::resize(std::uint16_t n)
{
    freeBlock();
    m_data = allocateBlock(n);
    m_length = n;
}

void CByteArray::assign(unsigned char* block, std::uint16_t n)
{
    freeBlock();
    m_data = block;
    // A null block forces the length to 0, whatever n says.
    m_length = block ? n : 0;
}

unsigned char* CByteArray::release()
{
    unsigned char* block = m_data;
    m_data = nullptr;
    m_length = 0;
    return block;
}

void CByteArray::freeBlock()
{
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
}

}  // namespace BTI
