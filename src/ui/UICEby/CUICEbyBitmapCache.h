// The one off-screen bitmap of the embroidery UI that a drawing of unchanged size reuses: acquire
// hands out the cached bitmap while it is free and as large as the widget's client rectangle
// (cleared to the transparent colour), else a new one; release frees the cached bitmap for the
// next user and deletes any other. The bitmaps hold 32-bit pixels with the transparent colour
// 0xFFFFFE. Display thread only.
//
//     PegBitmap* bitmap = CUICEbyBitmapCache::getInstance().acquire(widget);
//     ... draw into it ...
//     CUICEbyBitmapCache::getInstance().release(bitmap);
#pragma once

#include <cstdint>

class PegThing;
struct PegBitmap;

namespace UICEby {

class CUICEbyBitmapCache {
public:
    static constexpr std::uint32_t kTransparent = 0xFFFFFE;

    // Made on first use, with no bitmap and free; deletes its bitmap at process exit.
    static CUICEbyBitmapCache& getInstance();

    // Null for a null widget or an empty client rectangle (the cache stays as it was).
    PegBitmap* acquire(PegThing* widget);
    PegBitmap* acquire(std::int32_t width, std::int32_t height);
    // Null does nothing.
    void release(PegBitmap* bitmap);

    bool isFree() const { return m_free; }
    const PegBitmap* getCached() const { return m_bitmap; }
    // Deletes the cached bitmap and marks the cache free.
    void clear();

    CUICEbyBitmapCache(const CUICEbyBitmapCache&) = delete;
    CUICEbyBitmapCache& operator=(const CUICEbyBitmapCache&) = delete;

private:
    CUICEbyBitmapCache() = default;
    ~CUICEbyBitmapCache();

    PegBitmap* m_bitmap = nullptr;
    bool m_free = true;
};

}  // namespace UICEby
