/*
 * Enters creators for both window definition types in the global serialisation factory.
 */
#include "machine/UMS/Registrations.h"

#include <mutex>

#include "machine/UMS/CManager2Encoder.h"
#include "serialisation/SERI/CGlobalFactory.h"

namespace UMS {

void registerUMSClasses()
{
    static std::once_flag once;
    // Callers arriving together wait here until both creators are registered; a later call skips
    // the block.
    std::call_once(once, [] {
        SERI::CGlobalFactory& factory = SERI::CGlobalFactory::getInstance();
        factory.registerCreator(CWindow2Encoder::kTypeName, &SERI::createComplexType<CWindow2Encoder>);
        factory.registerCreator(CTrigger2Encoder::kTypeName, &SERI::createComplexType<CTrigger2Encoder>);
    });
}

}  // namespace UMS
