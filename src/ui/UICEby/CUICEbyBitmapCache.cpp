/*
 * Lends out bitmaps and keeps at most one of them for reuse. A request that comes while the kept
 * bitmap is in use gets a separate one, which release later destroys. Both kinds go back through
 * release, which tells them apart by pointer.
 */
#include "ui/UICEby/CUICEbyBitmapCache.h"

#include <algorithm>

#include "platform/peg/PegBitmap.h"
#include "platform/peg/PegThing.h"

namespace UICEby {

namespace {

void fillTransparent(PegBitmap& bitmap)
{
    std::fill_n(bitmap.Pixels32(), std::size_t(bitmap.wWidth) * bitmap.wHeight, CUICEbyBitmapCache::kTransparent);
}

PegBitmap* newBitmap(std::int32_t width, std::int32_t height)
{
    // The pool takes 16-bit sizes, so a larger value would be cut short by the casts below.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
    PegBitmap* bitmap = PegBitmapPool::CreateBitmap(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 32);
    if (bitmap == nullptr) return nullptr;
    bitmap->uFlags |= BMF_HAS_TRANS;
    bitmap->dTransColor = CUICEbyBitmapCache::kTransparent;
    fillTransparent(*bitmap);
    return bitmap;
}

}  // namespace

CUICEbyBitmapCache& CUICEbyBitmapCache::getInstance()
{
    // The bitmap pool is made first, so it outlives the cache at exit.
    PegBitmapPool::Instance();
    static CUICEbyBitmapCache cache;
    return cache;
}

CUICEbyBitmapCache::~CUICEbyBitmapCache() { PegBitmapPool::DestroyBitmap(m_bitmap); }

PegBitmap* CUICEbyBitmapCache::acquire(PegThing* widget)
{
    if (widget == nullptr) return nullptr;
    return acquire(widget->mClient.Width(), widget->mClient.Height());
}

PegBitmap* CUICEbyBitmapCache::acquire(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0) return nullptr;
    if (m_bitmap != nullptr && m_free && m_bitmap->wWidth == width && m_bitmap->wHeight == height) {
        m_free = false;
        // The last user's drawing is still in the pixels and must be wiped.
        fillTransparent(*m_bitmap);
        return m_bitmap;
    }
    PegBitmap* bitmap = newBitmap(width, height);
    // The new bitmap is made before the old one goes, so a failed allocation leaves the cache
    // intact. While the kept bitmap is lent out it must not be replaced, so the caller gets the
    // new one uncached.
    if (bitmap == nullptr || !m_free) return bitmap;
    PegBitmapPool::DestroyBitmap(m_bitmap);
    m_bitmap = bitmap;
    m_free = false;
    return bitmap;
}

void CUICEbyBitmapCache::release(PegBitmap* bitmap)
{
    if (bitmap == nullptr) return;
    if (bitmap == m_bitmap) {
        m_free = true;
        return;
    }
    PegBitmapPool::DestroyBitmap(bitmap);
}

void CUICEbyBitmapCache::clear()
{
    PegBitmapPool::DestroyBitmap(m_bitmap);
    m_bitmap = nullptr;
    m_free = true;
}

}  // namespace UICEby
