/*
 * Finds the picture for a name in stages: the provider's own bitmap, then one held by a listed
 * provider of the same name, then a load through the factory, and last the fallback. Providers
 * link themselves into one list through m_newer and m_older, and getBitmap moves the one that held
 * or loaded the picture to the head, so use drifts away from the tail. The pool's out-of-memory
 * hook walks from that tail to choose what to free. The list holds plain pointers and owns
 * nothing, so a provider must leave it before it dies.
 */
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"
#include "ui/UIF/TraceChannel.h"

namespace UIF {

namespace {

struct List {
    CUIFLoadableBitmapProvider* head = nullptr;  // most recently used
    CUIFLoadableBitmapProvider* tail = nullptr;
};

List& list()
{
    // Built at first use, so a provider constructed during static initialization already finds a
    // valid list.
    static List l;
    return l;
}

}  // namespace

CUIFLoadableBitmapProvider::CUIFLoadableBitmapProvider(const char* name, IUIFBitmapProvider* fallback)
    : m_fallback(fallback), m_name(name ? name : "")
{
    PegBitmapPool::Instance().SetHooks(onOutOfMemory, onPoolTrace);
}

CUIFLoadableBitmapProvider::~CUIFLoadableBitmapProvider()
{
    m_fallback = nullptr;
    // Leaves the list before the bitmap goes, so no walk can reach a half-destroyed provider.
    unlink();
    unload();
}

void CUIFLoadableBitmapProvider::unlink()
{
    if (!m_listed) return;
    // A missing neighbour means this entry is an end of the list, so head or tail takes over the
    // other neighbour; removing the sole entry leaves both null.
    List& l = list();
    (m_newer ? m_newer->m_older : l.head) = m_older;
    (m_older ? m_older->m_newer : l.tail) = m_newer;
    m_newer = m_older = nullptr;
    m_listed = false;
}

void CUIFLoadableBitmapProvider::moveToHead()
{
    List& l = list();
    if (l.head == this) return;
    // Unlinking also clears m_newer, which must be null at the head. With A then B listed and B
    // moved, A is briefly head and tail, then B goes in front and A stays the tail.
    unlink();
    m_older = l.head;
    if (l.head) l.head->m_newer = this;
    l.head = this;
    if (!l.tail) l.tail = this;
    m_listed = true;
}

std::size_t CUIFLoadableBitmapProvider::sizeOf(const PegBitmap* bitmap)
{
    // A bitmap of 100 by 50 pixels at 16 bits counts 100 * 50 * 2 = 10000 bytes; null counts 0.
    return bitmap ? std::size_t(bitmap->wWidth) * bitmap->wHeight * (bitmap->uBitsPix / 8) : 0;
}

PegBitmap* CUIFLoadableBitmapProvider::getBitmap()
{
    if (PegBitmap* bitmap = CUIFStreamedBitmapProvider::getBitmap()) {
        moveToHead();
        return bitmap;
    }
    for (CUIFLoadableBitmapProvider* p = list().head; p; p = p->m_older) {
        if (p == this || p->m_name != m_name) continue;
        if (PegBitmap* shared = p->currentBitmap()) {
            // The holder moves up, not this provider, because the holder's memory is what the hook
            // would free. This one stores nothing and searches again at its next call.
            p->moveToHead();
            return shared;
        }
    }
    if (IUIFBitmapStreamFactory* factory = IUIFBitmapStreamFactory::getInstance()) {
        if (loadFromReader(factory->openBitmapStream(m_name.c_str()))) {
            QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Load Image: ", m_name.c_str(),
                      " Size: ", std::uint32_t(sizeOf(currentBitmap())));
        } else {
            std::int32_t length = 0;
            if (const std::uint8_t* data = factory->bitmapNotFound(m_name.c_str(), length)) initFromStream(data, length);
        }
        // Listed even when the load failed, so that freeAll and the hook also reach a placeholder
        // held here.
        moveToHead();
    }
    if (PegBitmap* bitmap = currentBitmap()) return bitmap;
    return m_fallback.isNull() ? nullptr : m_fallback->getBitmap();
}

void CUIFLoadableBitmapProvider::freeResources()
{
    freeBitmap();
    if (!m_fallback.isNull()) m_fallback->freeResources();
}

CUIFLoadableBitmapProvider* CUIFLoadableBitmapProvider::getOrCreate(const char* name)
{
    // Null becomes the empty name, as in the constructor, so both find the same entry.
    const std::string wanted = name ? name : "";
    for (CUIFLoadableBitmapProvider* p = list().head; p; p = p->m_older) {
        if (p->m_name == wanted) return p;
    }
    auto* created = new CUIFLoadableBitmapProvider(name);
    created->moveToHead();
    return created;
}

void CUIFLoadableBitmapProvider::freeAll()
{
    for (CUIFLoadableBitmapProvider* p = list().head; p; p = p->m_older) p->freeBitmap();
    if (PegPresentationManager* presentation = PegThing::Presentation()) CUIFPendingArea::invalidateRect(presentation->mReal);
}

std::size_t CUIFLoadableBitmapProvider::listedCount()
{
    std::size_t count = 0;
    for (CUIFLoadableBitmapProvider* p = list().head; p; p = p->m_older) ++count;
    return count;
}

CUIFLoadableBitmapProvider* CUIFLoadableBitmapProvider::listed(std::size_t index)
{
    CUIFLoadableBitmapProvider* p = list().head;
    while (p && index-- > 0) p = p->m_older;
    return p;
}

bool CUIFLoadableBitmapProvider::freeForHook()
{
    // Traced before freeing, while the size can still be read from the bitmap.
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Free Image: ", m_name.c_str(), " Size: ",
              std::uint32_t(sizeOf(decodedBitmap())));
    return freeBitmap();
}

bool CUIFLoadableBitmapProvider::onOutOfMemory(std::size_t size)
{
    QEL_ASSERT(size != 0);
    // A picture that a draw shows now stays.
    const auto candidate = [](const CUIFLoadableBitmapProvider* p) {
        return p->decodedBitmap() && !isPinned(p->decodedBitmap());
    };
    // With 2000 and 8000 bytes held from the tail on, a request for 5000 skips the first and frees
    // the second. A request for 9000 finds nothing here, and the next loop frees the 2000.
    for (CUIFLoadableBitmapProvider* p = list().tail; p; p = p->m_newer) {
        if (candidate(p) && sizeOf(p->decodedBitmap()) >= size) return p->freeForHook();
    }
    for (CUIFLoadableBitmapProvider* p = list().tail; p; p = p->m_newer) {
        if (candidate(p)) return p->freeForHook();
    }
    return false;
}

void CUIFLoadableBitmapProvider::onPoolTrace(int kind, std::size_t size)
{
    const auto bytes = std::uint32_t(size);
    switch (kind) {
    case PegBitmapPool::HeapAllocated:
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "BitmapPool: Allocated in heap: ", bytes);
        break;
    case PegBitmapPool::PoolAllocated:
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "BitmapPool: Allocated in pool: ", bytes);
        break;
    case PegBitmapPool::HeapFreed:
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "BitmapPool: Deallocated from heap");
        break;
    case PegBitmapPool::PoolFreed:
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "BitmapPool: Deallocated from pool: ", bytes);
        break;
    default: break;
    }
}

}  // namespace UIF
