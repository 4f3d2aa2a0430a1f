#include "emulator/PFE/CExpressionFactory.h"

#include "emulator/PFE/CAttribute.h"
#include "emulator/PFE/CClonedIOPoint.h"
#include "emulator/PFE/CExpressionBlocks.h"
#include "emulator/PFE/CItems.h"
#include "emulator/PFE/CMemoryBlocks.h"
#include "emulator/PFE/CPendingExpression.h"
#include "emulator/PFE/CStepperOutputPoint.h"

namespace PFE {

namespace {

template <class T>
SERI::IComplexType* make()
{
    return new T;
}

template <class T>
constexpr CExpressionFactory::CType type()
{
    return {T::kTypeName, &make<T>};
}

// A type of the file whose class is not built yet.
constexpr CExpressionFactory::CType pending(const char* name)
{
    return {name, nullptr};
}

constexpr CExpressionFactory::CType kTypes[] = {
    type<CExpressionReference>(),
    type<CBinaryOutputItem>(),
    type<CBinaryInputItem>(),
    type<CFloatingOutputItem>(),
    type<CFloatingInputItem>(),
    type<CRoundOutputItem>(),
    type<CRoundInputItem>(),
    pending("DigitalInputPoint"),
    pending("DigitalInputPointWithAutoDelete"),
    pending("DigitalOutputPoint"),
    pending("AnalogInputPoint"),
    pending("AnalogOutputPoint"),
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
    pending("MachinePositionInputPoint"),
    type<CMonoflop>(),
    type<CMultiplication>(),
    type<CNegation>(),
    pending("Rotor"),
    type<CSubstraction>(),
    type<CAttribute>(),
    type<CFloatingToABSignalConversion>(),
    type<CStepperOutputPoint>(),
    pending("Derivation"),
    pending("EmbroideryModuleANSOutputPoint"),
    pending("EmbroideryModuleVXOutputPoint"),
    pending("KmtOutputPoint"),
    pending("Clutch"),
    pending("Sinus"),
    type<CClonedIOPoint>(),
    pending("Maximum"),
    pending("Minimum"),
    pending("VxAtmelOutputPoint"),
    pending("DigitalInputPointThreadPreload"),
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
        return type.make != nullptr ? type.make() : new CPendingExpression(type.name);
    }
    return nullptr;
}

std::span<const CExpressionFactory::CType> CExpressionFactory::types()
{
    return kTypes;
}

}  // namespace PFE
