// The process-wide objects of the sewing UI: the pool of 20-byte blocks that the stitch
// editor's point nodes come from, and the check that a caller runs on the window thread
// (while one runs; a failed check otherwise). The two colours of the snapshots live with the
// snapshot base, the icon table with it too, the view registry with the stitch view. Each is
// made on its first use.
#pragma once

namespace MMU {
class CPagedPool;
}

namespace UICSew {

MMU::CPagedPool& pointNodePool();
void checkOnWindowThread();

}  // namespace UICSew
