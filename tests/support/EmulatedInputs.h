// Drives an input expression of the running emulator's namespace (an input item, an emulated
// output), as a person would through the item or the machine through the point.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CInputExpression.h"
#include "emulator/PFE/CPlatformEmulatorMGR.h"

namespace testing_support {

// Sets the top-level input expression of that name; a failure of the test when there is none.
inline void setEmulatedInput(const std::string& name, double value)
{
    PFE::CPlatformEmulatorMGR* emulator = PFE::CPlatformEmulatorMGR::getInstance();
    ASSERT_NE(emulator, nullptr);
    ASSERT_NE(emulator->getNamespace(), nullptr);
    const auto& expressions = emulator->getNamespace()->getExpressions();
    const auto found = expressions.find(name);
    ASSERT_NE(found, expressions.end()) << name;
    auto* input = dynamic_cast<PFE::CInputExpression*>(found->second);
    ASSERT_NE(input, nullptr) << name << " is not an input expression";
    input->setValue(value);
}

}  // namespace testing_support
