// The callback of a confirmation token in tests: counts the steps reported done and failed.
#pragma once

#include <atomic>

#include "system/SYMI/IManagerCB.h"

namespace testing_support {

struct StepOutcome : SYMI::IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
};

}  // namespace testing_support
