// The process heap: how many malloc arenas its threads share, which blocks are mapped on their
// own, and giving the pages of freed blocks back to the system.
#pragma once

namespace host {

// At most that many arenas (before the threads start): each arena keeps free pages of its own,
// which many mostly idle threads leave resident.
void limitHeapArenas(int arenas);
// Blocks of at least that many bytes are mapped on their own and given back when freed (the
// default threshold grows with every big block freed, and blocks below it then keep their
// pages in the arenas after a big message or file has gone).
void mapBlocksFrom(int bytes);
// Gives the free pages of every arena back, e.g. once the start-up's transient blocks are gone.
void releaseFreeHeap();

}  // namespace host
