// A developer aid, never part of the product: a stand-in for the machine's sewing-pattern
// control, so that the sewing UI sees combinations. It takes the load, insert, replace, remove
// and save messages of the bus (kinds 24, 25, 26, 28, 29) and, through its load receiver,
// CMsgSWCLoadNewCombination (as kind 24), keeps the combination and answers
// each change with the stitch message (kind 27; its patterns are numbered by their place, so
// every change but none is reported as a new combination). It traces every message it takes.
//
// An entry is a text of blank-separated words ("combination file"):
//     combination X Y          the start point (micrometres; optional, 0 0)
//     pattern REPEAT TYPE      a pattern (its index is its place)
//     segment ID REPETITIONS   a segment of the last pattern
//     stitch DX DY             a stitch of the last segment (moves in micrometres)
// A stitch program (the text that the stitch editor applies) is also read: its actions become
// the stitches of one pattern of one segment (each move with its sideways feed). An entry
// that cannot be read is traced and changes nothing. A plain bus handler: it runs on
// the bus thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/CSewCombinationStitches.h"
#include "interfaces/SWCI/SewingPatternMessages.h"
#include "messaging/MSBI/SewMessages.h"

namespace FSAI {
class IReader;
}

namespace UICSew {

class CSewPatternControlStandIn : public MSBI::CMsgHandler {
public:
    // The patterns of an entry, none when it cannot be read.
    struct CPatternText {
        std::uint16_t repeat = 1;
        std::int32_t type = 4;
        struct CSegment {
            std::uint16_t id = 0;
            std::uint16_t repetitions = 1;
            std::vector<std::pair<std::int32_t, std::int32_t>> stitches;
        };
        std::vector<CSegment> segments;
    };
    struct CEntry {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::vector<CPatternText> patterns;
    };

    // CMsgSWCLoadNewCombination taken on the sender's thread and loaded as kind 24 is. Made on a
    // thread known to the thread manager; it must not outlive its stand-in.
    class CLoadReceiver : public SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationReceiver {
    public:
        explicit CLoadReceiver(CSewPatternControlStandIn* standIn);
        void receive(const SWCI::CMsgSWCLoadNewCombination& message) override;

    private:
        CSewPatternControlStandIn* m_standIn;
    };

    CSewPatternControlStandIn();
    ~CSewPatternControlStandIn() override;

    std::string getName() const override { return "CSewPatternControlStandIn"; }
    void onMsgSewLoadNewCombination(const MSBI::CMsgSewLoadNewCombination& message) override;
    void onMsgSewLoadAndInsertCombination(const MSBI::CMsgSewLoadAndInsertCombination& message) override;
    void onMsgSewLoadCombinationAndReplacePattern(const MSBI::CMsgSewLoadCombinationAndReplacePattern& message) override;
    void onMsgSewRemovePatternFromCombination(const MSBI::CMsgSewRemovePatternFromCombination& message) override;
    void onMsgSewSaveCombination(const MSBI::CMsgSewSaveCombination& message) override;

    // Loads the entry as the new combination and answers; false (traced) when it cannot be read.
    bool loadNew(FSAI::IReader* reader);
    static bool parse(const std::string& text, CEntry& entry);
    static bool parseStitchProgram(const std::string& text, CEntry& entry);
    static std::string format(const CEntry& entry);
    static MMU::CRcPtrConst<MSBI::CSewCombinationStitches> stitchesOf(const CEntry& entry);
    std::size_t getPatternCount();

private:
    // The entry's text (at most 1 MB), false when there is no reader or it cannot be read.
    static bool readAll(FSAI::IReader* reader, std::string& text);
    bool load(FSAI::IReader* reader, CEntry& entry, const char* what);
    void answer(bool newCombination);

    std::mutex m_mutex;
    CEntry m_combination;
};

}  // namespace UICSew
