/*
 * Turns the type names of an expression network into new objects by searching one constant table.
 * Each row pairs a type's kTypeName with the address of a maker function instantiated for that
 * type, so a lookup ends in an indirect call that builds the object. The table is fixed at compile
 * time and nothing here changes it, so a new type becomes creatable by including its header and
 * adding a row.
 */
#include "emulator/PFE/CExpressionFactory.h"

#include <type_traits>

#include "emulator/PFE/CAccessoryOutputPoint.h"
#include "emulator/PFE/CAttribute.h"
#include "emulator/PFE/CClonedIOPoint.h"
#include "emulator/PFE/CEmbroideryModuleOutputPoints.h"
#include "emulator/PFE/CExpressionBlocks.h"
#include "emulator/PFE/CInputPoints.h"
#include "emulator/PFE/CItems.h"
#include "emulator/PFE/CKmtOutputPoint.h"
#include "emulator/PFE/CMainShaft.h"
#include "emulator/PFE/CMemoryBlocks.h"
#include "emulator/PFE/COutputPoints.h"
#include "emulator/PFE/CParameterGauge.h"
#include "emulator/PFE/CParameterSensor.h"
#include "emulator/PFE/CSignalBlocks.h"
#include "emulator/PFE/CStepperOutputPoint.h"
#include "emulator/PFE/CVxAtmelOutputPoint.h"

namespace PFE {

namespace {

template <class T>
SERI::IComplexType* make()
{
    // The choice is made at compile time and only the taken branch is instantiated for T. A type
    // derived from CExpression therefore goes through CExpression::make, while a type outside that
    // hierarchy needs only a default constructor.
    if constexpr (std::is_base_of_v<CExpression, T>) {
        return CExpression::make<T>();
    } else {
        return new T;
    }
}

template <class T>
constexpr CExpressionFactory::CType type()
{
    return {T::kTypeName, &make<T>};
}

// Being constexpr, the table needs each kTypeName to be a constant expression. The search runs
// from the top, so if two rows had the same name the upper one would win.
constexpr CExpressionFactory::CType kTypes[] = {
    type<CExpressionReference>(),
    type<CBinaryOutputItem>(),
    type<CBinaryInputItem>(),
    type<CFloatingOutputItem>(),
    type<CFloatingInputItem>(),
    type<CRoundOutputItem>(),
    type<CRoundInputItem>(),
    type<CDigitalInputPoint>(),
    type<CDigitalInputPointWithAutoDelete>(),
    type<CDigitalOutputPoint>(),
    type<CAnalogInputPoint>(),
    type<CAnalogOutputPoint>(),
    type<CFloatingToDigitalConversion>(),
    type<CDigitalToFloatingConversion>(),
    type<CConstantExpression>(),
    type<CAddition>(),
    type<CAEqualBComparsion>(),
    type<CAGreaterThanBComparsion>(),
    type<CALessThanBComparsion>(),
    type<CCondition>(),
    type<CConjunction>(),
    type<CDFlipflop>(),
    type<CDisjunction>(),
    type<CDivision>(),
    type<CMachinePositionInputPoint>(),
    type<CMonoflop>(),
    type<CMultiplication>(),
    type<CNegation>(),
    type<CRotor>(),
    type<CSubstraction>(),
    type<CAttribute>(),
    type<CFloatingToABSignalConversion>(),
    type<CStepperOutputPoint>(),
    type<CDerivation>(),
    type<CEmbroideryModuleANSOutputPoint>(),
    type<CEmbroideryModuleVXOutputPoint>(),
    type<CKmtOutputPoint>(),
    type<CClutch>(),
    type<CSinus>(),
    type<CClonedIOPoint>(),
    type<CMaximum>(),
    type<CMinimum>(),
    type<CVxAtmelOutputPoint>(),
    type<CDigitalInputPointThreadPreload>(),
    type<CAccessoryOutputPoint>(),
    type<CParameterGauge>(),
    type<CParameterSensor>(),
};

}  // namespace

CExpressionFactory& CExpressionFactory::getInstance()
{
    static CExpressionFactory factory;
    return factory;
}

SERI::IComplexType* CExpressionFactory::create(const std::string& typeName)
{
    for (const CType& type : kTypes) {
        if (typeName != type.name) continue;
        return type.make();
    }
    return nullptr;
}

std::span<const CExpressionFactory::CType> CExpressionFactory::types()
{
    // The span refers to static storage, so it stays valid after the call.
    return kTypes;
}

}  // namespace PFE
