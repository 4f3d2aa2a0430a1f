// The pre-check of the stitch pattern before a start: the stitch snapshots that the sewing
// user interface publishes on the bus (kind 27) are kept, and the check walks the stitches of
// the current combination (only the selected pattern while the combination mode is off),
// lists the needle positions (without the first stitch of a pattern, the last one of each
// segment and the stitches marked as jumps), evaluates every window of four positions, once
// round the pattern, and sets the adjustment window's minimum time to the longest stepper time
// found. CDynamicSnapshotClient is the bus client that feeds it, on the thread-tension thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/CMsgBusClient.h"
#include "messaging/MSBI/CSewCombinationStitches.h"

namespace TTAVX1 {

class IDynamicPattern;

class CSnapshotPatternCheck {
public:
    explicit CSnapshotPatternCheck(IDynamicPattern& pattern) : m_pattern(pattern) {}

    // A combination that replaces the sewing combination (asSecondary false) drops the
    // secondary one; another becomes the secondary one.
    void store(const MMU::CRcPtrConst<MSBI::CSewCombinationStitches>& combination, bool asSecondary);
    // The number of the arrangement at the worst window, or 0. A pattern that lists fewer than
    // two positions gives 0 and leaves the minimum window time as it is.
    std::int32_t check();
    // The needle positions of the check, the wrap-around included (for tests and traces).
    std::vector<std::int32_t> listPositions() const;

    const MSBI::CSewCombinationStitches* getMain() const { return m_main.get(); }
    const MSBI::CSewCombinationStitches* getSecondary() const { return m_secondary.get(); }

private:
    MMU::CRcPtrConst<MSBI::CSewCombinationStitches> m_main;
    MMU::CRcPtrConst<MSBI::CSewCombinationStitches> m_secondary;
    IDynamicPattern& m_pattern;
};

class CDynamicSnapshotClient : public MSBI::CMsgBusClient {
public:
    // Listens to the bus with priority 1 for stitch snapshots.
    CDynamicSnapshotClient(CSnapshotPatternCheck& check, OXF::OMThread* thread);
    // Leaves the bus first.
    ~CDynamicSnapshotClient() override;

    std::string getName() const override { return "CDynamicSnapshotClient"; }
    void onMsgSewStitchSnapShot(const MSBI::CMsgSewStitchSnapShot& snapshot) override;

private:
    CSnapshotPatternCheck& m_check;
};

}  // namespace TTAVX1
