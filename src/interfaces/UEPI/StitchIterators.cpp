/*
 * Implements the counted release and the list-based stitch iterator. The iterator owns its
 * stitches, and its cursor runs from 0 up to the list's size, which means the end.
 */
#include "interfaces/UEPI/StitchIterators.h"

#include "framework/TCSI/Assertion.h"

namespace UEPI {

IRCIterator::~IRCIterator() = default;

void IRCIterator::release()
{
    QEL_ASSERT(m_refCount > 0);
    // destroy may delete this object, so nothing may touch a member after it.
    if (--m_refCount == 0) destroy();
}

IStitchCoord::~IStitchCoord() = default;

IUepProgressCB::~IUepProgressCB() = default;

CSimpleStitchIterator::~CSimpleStitchIterator()
{
    for (CStitchCoord* stitch : m_stitches) delete stitch;
    m_stitches.clear();
}

void CSimpleStitchIterator::addStitch(float x, float y, std::int32_t type)
{
    m_stitches.push_back(new CStitchCoord(x, y, type));
    m_cursor = 0;
}

const IStitchCoord* CSimpleStitchIterator::getCurrent()
{
    QEL_ASSERT(m_cursor < m_stitches.size());
    return m_stitches[m_cursor];
}

const IStitchCoord* CSimpleStitchIterator::next()
{
    if (m_cursor >= m_stitches.size()) return nullptr;
    // With two stitches, three calls give the first, the second, then null; the cursor stays at 2
    // until reset or addStitch.
    return m_stitches[m_cursor++];
}

bool CSimpleStitchIterator::nextStep(std::int8_t&, std::int8_t&, std::int32_t&)
{
    QEL_ASSERT(false);
    return false;
}

}  // namespace UEPI
