/*
 * Gives every observer operation an empty body, so that an observer overrides just the reports it
 * needs and a notifier can call any of them. The destructors are virtual, so deleting through
 * either interface reaches the derived class.
 */
#include "ui/UICEby/IUIEbyCallbacks.h"

namespace UICEby {

IUIEbyDesignCB::~IUIEbyDesignCB() = default;
void IUIEbyDesignCB::designChanged(bool, std::int32_t) {}
void IUIEbyDesignCB::nearestStitchSelected(std::int32_t, std::int32_t, std::int32_t) {}
void IUIEbyDesignCB::stopLayerSelected(std::int32_t, std::int32_t) {}

IUIEbyHoopCB::~IUIEbyHoopCB() = default;
void IUIEbyHoopCB::hoopAttached() {}
void IUIEbyHoopCB::hoopTypeChanged() {}
void IUIEbyHoopCB::hoopDataChanged() {}
void IUIEbyHoopCB::hoopIdle() {}
void IUIEbyHoopCB::hoopMovingNotAllowed() {}
void IUIEbyHoopCB::noHoopAttached() {}
void IUIEbyHoopCB::hoopPosChanged() {}
void IUIEbyHoopCB::hoopMoving() {}
void IUIEbyHoopCB::hoopSelectionChanged() {}

}  // namespace UICEby
