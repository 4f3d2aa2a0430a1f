// What the sewing history asks of the sewing control that owns it, as callbacks the control
// hands it: whether the user may choose a pattern now (not while the sewing run is active), and
// the selection of the pattern whose key the history keeps for a chosen entry.
#pragma once

#include <functional>

#include "framework/MMU/CRcPtr.h"

namespace PARI {
class CParameter;
}  // namespace PARI

namespace UICSew {

struct CSewHistorySelection {
    std::function<bool()> selectionAllowed;
    // Selects the category that holds a pattern of the key, and the pattern in it, notifying;
    // false when none holds one.
    std::function<bool(const MMU::CRcPtr<PARI::CParameter>& key)> selectByKey;
};

}  // namespace UICSew
