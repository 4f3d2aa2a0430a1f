#include "framework/TCSI/CNullWriter.h"

#include "framework/MMU/CPagedPool.h"
#include "framework/TCSI/Assertion.h"

namespace TCSI {

namespace {

MMU::CPagedPool& pool()
{
    static MMU::CPagedPool instance(sizeof(CNullWriter));
    return instance;
}

[[maybe_unused]] MMU::CPagedPool& g_poolAtLoad = pool();

}  // namespace

void* CNullWriter::operator new(std::size_t size)
{
    QEL_ASSERT(size == sizeof(CNullWriter));
    return pool().allocate();
}

void CNullWriter::operator delete(void* block)
{
    pool().free(block);
}

}  // namespace TCSI
