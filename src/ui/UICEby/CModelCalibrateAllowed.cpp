/*
 * Keeps the flag apart from the model object, so setAllowed and isAllowed work before getInstance
 * has ever run; until then a write stores the value and notifies nobody.
 */
#include "ui/UICEby/CModelCalibrateAllowed.h"

#include <atomic>

namespace UICEby {

namespace {

std::atomic<bool> s_allowed{true};
std::atomic<CModelCalibrateAllowed*> s_model{nullptr};

}  // namespace

CModelCalibrateAllowed* CModelCalibrateAllowed::getInstance()
{
    static CModelCalibrateAllowed model;
    s_model.store(&model);
    return &model;
}

void CModelCalibrateAllowed::setAllowed(bool allowed)
{
    s_allowed.store(allowed);
    if (CModelCalibrateAllowed* model = s_model.load()) model->notifyAll();
}

bool CModelCalibrateAllowed::isAllowed() { return s_allowed.load(); }

}  // namespace UICEby
