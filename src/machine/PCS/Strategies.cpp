/*
 * Streams the stored attributes of the pressure-control strategies that have some, and files the
 * strategy objects in the shared registry. Each registerStrategy creates one object and hands it
 * over under the name of its variant, so the same three names come back for each kind, and only
 * kind and name together identify a strategy. The serializeFields methods are reached through a
 * variant's configuration, whose serialize passes its context straight on to them.
 */
#include "machine/PCS/CPCSStrategyRegistry.h"
#include "machine/PCS/FabricThicknessStrategies.h"
#include "machine/PCS/PressureControllerStrategies.h"
#include "machine/PCS/PressureSettingStrategies.h"
#include "serialisation/SERI/Serialize.h"

namespace PCS {

namespace PressureSetting {

void CFloatingFields::serializeFields(SERI::ISerContext& context)
{
    SERI::stream(context, "AdditionalPressureOffset", additionalPressureOffset);
}

void CRegulationFields::serializeFields(SERI::ISerContext& context)
{
    SERI::stream(context, "SpeedCorrFactor", speedCorrFactor);
    SERI::stream(context, "SpeedCorrMinSpeedr", speedCorrMinSpeedr);
}

}  // namespace PressureSetting

namespace PressureController {

void CPidFields::serializeFields(SERI::ISerContext& context)
{
    SERI::stream(context, "DefDeadZone_P", deadZone);
    SERI::stream(context, "DefAntiWindUpLevel_I", antiWindUpLevel);
    SERI::stream(context, "Controller_PValue", pValue);
    SERI::stream(context, "Controller_DValue", dValue);
    SERI::stream(context, "Controller_IValue", iValue);
}

void CConstantFields::serializeFields(SERI::ISerContext& context)
{
    SERI::stream(context, "DefDeadZone_P", deadZone);
    SERI::stream(context, "Controller_PValue", pValue);
}

}  // namespace PressureController

// The key is written out here, while getStrategyName answers from the variant's traits struct, so
// a rename has to touch both.
void CPCSFabricThicknessStratFloating::registerStrategy()
{
    // Construction already builds the variant's configuration and implementation, so the registry
    // receives a complete strategy. No pointer to it is kept here.
    CPCSStrategyRegistry::instance().registerFabricThickness("Floating", new CPCSFabricThicknessStratFloating);
}

void CPCSFabricThicknessStratConstant::registerStrategy()
{
    CPCSStrategyRegistry::instance().registerFabricThickness("Constant", new CPCSFabricThicknessStratConstant);
}

void CPCSFabricThicknessStratRegulation::registerStrategy()
{
    CPCSStrategyRegistry::instance().registerFabricThickness("Regulation", new CPCSFabricThicknessStratRegulation);
}

void CPCSPressureSettingStratFloating::registerStrategy()
{
    CPCSStrategyRegistry::instance().registerPressureSetting("Floating", new CPCSPressureSettingStratFloating);
}

void CPCSPressureSettingStratConstant::registerStrategy()
{
    CPCSStrategyRegistry::instance().registerPressureSetting("Constant", new CPCSPressureSettingStratConstant);
}

void CPCSPressureSettingStratRegulation::registerStrategy()
{
    CPCSStrategyRegistry::instance().registerPressureSetting("Regulation", new CPCSPressureSettingStratRegulation);
}

void CPCSPressureControllerStratFloating::registerStrategy()
{
    CPCSStrategyRegistry::instance().registerPressureController("Floating", new CPCSPressureControllerStratFloating);
}

void CPCSPressureControllerStratConstant::registerStrategy()
{
    CPCSStrategyRegistry::instance().registerPressureController("Constant", new CPCSPressureControllerStratConstant);
}

void CPCSPressureControllerStratRegulation::registerStrategy()
{
    CPCSStrategyRegistry::instance().registerPressureController("Regulation", new CPCSPressureControllerStratRegulation);
}

}  // namespace PCS
