// The base of every picture of stitches, in its least form until issue J7 (the stitch view
// and the stitch snapshot) replaces it: only the two process-wide colours that the
// stitch-regulation sub-application sets, the background the finishing pass keeps
// ((50, 50, 50) until set) and the fill of the forbidden needle ranges ((180, 180, 180)).
#pragma once

#include "ui/UIF/CUIFColor.h"

namespace UICSew {

class CUICSewStitchSnapshot {
public:
    static inline UIF::CUIFColor snapshotBackgroundColor{50, 50, 50};
    static inline UIF::CUIFColor forbiddenRangeColor{180, 180, 180};

    // For tests: the colours as a fresh process has them.
    static void resetColors()
    {
        snapshotBackgroundColor = UIF::CUIFColor(50, 50, 50);
        forbiddenRangeColor = UIF::CUIFColor(180, 180, 180);
    }
};

}  // namespace UICSew
