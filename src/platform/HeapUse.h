// The process heap: how many malloc arenas its threads share, and giving the pages of freed
// blocks back to the system.
#pragma once

namespace host {

// At most that many arenas (before the threads start): each arena keeps free pages of its own,
// which many mostly idle threads leave resident.
void limitHeapArenas(int arenas);
// Gives the free pages of every arena back, e.g. once the start-up's transient blocks are gone.
void releaseFreeHeap();

}  // namespace host
