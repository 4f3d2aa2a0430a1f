/*
 * Makes five tension classes creatable by name, which has to happen before stored configuration
 * that names them is read.
 */
#include "machine/TTAVX1/Registrations.h"

#include "machine/TTAVX1/CCalibrationPoint.h"
#include "machine/TTAVX1/CKpLine.h"
#include "machine/TTAVX1/CRegulation.h"
#include "serialisation/SERI/CGlobalFactory.h"

namespace TTAVX1 {

void registerTTAVX1Classes()
{
    SERI::registerClassesOnce<CKpLineCollection, CRegulation, CKpLine, CCalibrationPointCollection, CCalibrationPoint>();
}

}  // namespace TTAVX1
