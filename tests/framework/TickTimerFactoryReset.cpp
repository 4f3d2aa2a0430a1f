// The messaging package installs its tick-timer factory when the library loads. The framework's
// own tests start from a facade with nothing installed, as OXF::cleanup leaves it.
#include <gtest/gtest.h>

#include "framework/OXF/OXF.h"

namespace {

class WithoutTickTimerFactory : public testing::Environment {
public:
    void SetUp() override
    {
        if (OXF::getTickTimerFactory() == nullptr) return;
        OXF::cleanup();
        OXF::setShuttingDown(false);
    }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new WithoutTickTimerFactory);

}  // namespace
