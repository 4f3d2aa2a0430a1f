// The kit headless on a 480 x 272 screen for the display benchmarks, and the count of the
// widgets' small objects still alive (a build that leaves something behind shows there).
#pragma once

#include <cstddef>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/CUIFSmallObjectAllocator.h"

// Owns a screen, a message queue and a presentation manager and installs them in PegThing's static
// pointers, so widgets can be shown, painted and deleted with no display attached. The pointers
// are shared by the whole process, so two kits must not overlap in time.
class HeadlessKit {
public:
    HeadlessKit()
    {
        PegThing::SetScreenPtr(&screen);
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
    }
    ~HeadlessKit()
    {
        // Must run before the pointers are cleared, so that the last widgets are deleted while the
        // kit is still installed.
        drain();
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
    }
    HeadlessKit(const HeadlessKit&) = delete;
    HeadlessKit& operator=(const HeadlessKit&) = delete;

    void paint()
    {
        presentation.Redraw(presentation.mReal);
        UIF::CUIFPendingArea::flushInvalidArea();
    }
    void drain()
    {
        // Messages left in the queue are popped and dropped, not dispatched.
        PegMessage message;
        while (queue.Pop(message)) {
        }
        PegThing::DeleteDestroyed();
    }

    L32Screen screen{PegRect(0, 0, 479, 271)};
    PegMessageQueue queue;
    PegPresentationManager presentation{PegRect(0, 0, 479, 271)};
};

inline std::size_t liveSmallObjects()
{
    const UIF::CUIFSmallObjectAllocator& allocator = UIF::CUIFSmallObjectAllocator::instance();
    std::size_t live = 0;
    for (std::size_t size : allocator.getBlockSizes()) {
        const UIF::CUIFFixedAllocator* fixed = allocator.find(size);
        // A chunk of 100 blocks with 97 free adds 3; a size with no allocator adds nothing.
        for (std::size_t i = 0; fixed && i < fixed->getChunkCount(); ++i) live += fixed->getBlocksPerChunk() - fixed->getChunk(i).freeCount;
    }
    return live;
}
