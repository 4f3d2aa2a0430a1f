/*
 * Carries one stored flag to one digital output: apply loads it into a local object through
 * serialize and writes it as 1 or 0.
 */
#include "machine/MAC/CRotaryHookConfiguration.h"

#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace MAC {

void CRotaryHookConfiguration::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "RotaryHookSelect", rotaryHookSelect);
}

void CRotaryHookConfiguration::apply()
{
    CRotaryHookConfiguration configuration;
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    if (persistence == nullptr) return;
    persistence->loadObject(configuration);
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    // Existence is asked before the point is fetched, so a machine without this output is passed
    // over and nothing is written.
    if (points == nullptr || !points->existsIOPoint(kOutputName)) return;
    if (IOPI::IDigitalOutput* output = IOPI::IDigitalOutput::fromIOPoint(points->getIOPoint(kOutputName))) {
        output->setValue(configuration.rotaryHookSelect ? 1 : 0);
    }
}

}  // namespace MAC
