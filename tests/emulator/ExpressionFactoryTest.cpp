// The factory's vocabulary against the type table, transcribed by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EmulatorTesting.h"
#include "emulator/PFE/CAttribute.h"
#include "emulator/PFE/CExpressionFactory.h"

using namespace emulator_testing;
using PFE::CExpressionFactory;

namespace {

const std::vector<std::string> kTypeTable = {
    "ExpressionReference", "BinaryOutputItem", "BinaryInputItem", "FloatingOutputItem", "FloatingInputItem",
    "RoundOutputItem", "RoundInputItem", "DigitalInputPoint", "DigitalInputPointWithAutoDelete", "DigitalOutputPoint",
    "AnalogInputPoint", "AnalogOutputPoint", "FloatingToDigitalConversion", "DigitalToFloatingConversion",
    "ConstantExpression", "Addition", "AEqualBComparsion", "AGreaterThanBComparsion", "ALessThanBComparsion",
    "Condition", "Conjunction", "DFlipflop", "Disjunction", "Division", "MachinePositionInputPoint", "Monoflop",
    "Multiplication", "Negation", "Rotor", "Substraction", "Attribute", "FloatingToABSignalConversion",
    "StepperOutputPoint", "Derivation", "EmbroideryModuleANSOutputPoint", "EmbroideryModuleVXOutputPoint",
    "KmtOutputPoint", "Clutch", "Sinus", "ClonedIOPoint", "Maximum", "Minimum", "VxAtmelOutputPoint",
    "DigitalInputPointThreadPreload",
};
// The types of this system's own after them: the accessory's UART with its TCP end, the gauge
// that reports a reading as a parameter change request, and the sensor that reports its changes.
const std::vector<std::string> kOwnTypes = {"AccessoryOutputPoint", "ParameterGauge", "ParameterSensor"};

std::vector<std::string> allTypes()
{
    std::vector<std::string> names = kTypeTable;
    names.insert(names.end(), kOwnTypes.begin(), kOwnTypes.end());
    return names;
}

class ExpressionFactoryTest : public EmulatorTest {};

}  // namespace

TEST_F(ExpressionFactoryTest, TheTableHoldsTheFortyFourTypesInOrderAndThenItsOwn)
{
    std::vector<std::string> names;
    for (const CExpressionFactory::CType& type : CExpressionFactory::types()) names.push_back(type.name);
    EXPECT_EQ(names, allTypes());
}

// Items and the monoflop are message receivers: they are made on a worker thread.
TEST_F(ExpressionFactoryTest, EachTypeIsCreatedByItsExactName)
{
    emulator->run([] {
        for (const std::string& name : allTypes()) {
            std::unique_ptr<SERI::IComplexType> object(CExpressionFactory::getInstance().create(name));
            ASSERT_NE(object, nullptr) << name;
            EXPECT_EQ(object->getName(), name);
            EXPECT_EQ(dynamic_cast<PFE::CAttribute*>(object.get()) != nullptr, name == "Attribute") << name;
            EXPECT_EQ(object->getObjectId(), 1) << name;
        }
    });
}

TEST_F(ExpressionFactoryTest, NearMissesAreRefused)
{
    for (const char* name : {"minimum", "Minimum ", " Minimum", "MINIMUM", "CMinimum", "attribute", "Subtraction", ""}) {
        EXPECT_EQ(CExpressionFactory::getInstance().create(name), nullptr) << '"' << name << '"';
    }
}
