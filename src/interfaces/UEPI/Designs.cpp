/*
 * Gives the engine interfaces their destructor bodies: destroying an implementation also runs its
 * base's destructor, so each one declared in the header needs a definition.
 */
#include "interfaces/UEPI/Designs.h"

namespace UEPI {

IRecalculation::~IRecalculation() = default;
IStitchOptimizer::~IStitchOptimizer() = default;
IDesignSettings::~IDesignSettings() = default;
IDesign::~IDesign() = default;
IDesignSet::~IDesignSet() = default;
IStopLayerThread::~IStopLayerThread() = default;
IStopLayer::~IStopLayer() = default;

}  // namespace UEPI
