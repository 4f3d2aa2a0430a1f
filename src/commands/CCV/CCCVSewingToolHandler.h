// The sewing-tool handler: from the width ranges of the mounted stitch plate, presser foot and
// needle (flat lists of closed ranges: start, end, start, end ...) it computes where the
// needle may penetrate and where the needle bar may stand, announces both and the needle-bar
// barrier, and reports item 1 "AdequateSewingTool" (fulfilled when the needle bar has an
// allowed range). With a punch tool the needle bar may stand only at 0.
#pragma once

#include <vector>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace CCV {

class CCCVSewingToolHandler : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                              public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                              public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender {
public:
    CCCVSewingToolHandler();

    // Computes and announces the ranges from the last announced parameters.
    void calculateSewingRanges();

    void receive(const PARI::CMsgPARParameterChanged& message) override;

    // The ranges that lie in both lists (ranges that only touch give one of length zero).
    static std::vector<double> intersect(const std::vector<double>& a, const std::vector<double>& b);

private:
    void announce(std::int32_t id, const std::vector<double>* ranges);
    void reportAdequate(bool fulfilled);
};

}  // namespace CCV
