#include "machine/TTAVX1/Registrations.h"

#include <mutex>

#include "machine/TTAVX1/CCalibrationPoint.h"
#include "machine/TTAVX1/CKpLine.h"
#include "machine/TTAVX1/CRegulation.h"
#include "serialisation/SERI/CGlobalFactory.h"

namespace TTAVX1 {

namespace {

template <class... Classes>
void registerAll()
{
    SERI::CGlobalFactory& factory = SERI::CGlobalFactory::getInstance();
    (factory.registerCreator(Classes::kClassName, &SERI::createComplexType<Classes>), ...);
}

}  // namespace

void registerTTAVX1Classes()
{
    static std::once_flag once;
    std::call_once(once, registerAll<CKpLineCollection, CRegulation, CKpLine, CCalibrationPointCollection, CCalibrationPoint>);
}

}  // namespace TTAVX1
