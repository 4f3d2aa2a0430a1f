// A manager implementation for interface tests: it does nothing in its steps.
#pragma once

#include <cstdint>

#include "system/SYMI/CConfirmationToken.h"

template <class Interface>
class TQuietMGR : public Interface {
public:
    std::uint32_t getPriority() const override { return 20; }
    void doCreateSubSystem() override {}
    bool doResolveRelations() override { return true; }
    bool doReadConfiguration() override { return true; }
    void doInitialize(SYMI::CConfirmationTokenPtr) override {}
    void doTerminate() override {}
};
