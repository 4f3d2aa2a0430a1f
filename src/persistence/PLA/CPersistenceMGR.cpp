#include "persistence/PLA/CPersistenceMGR.h"

#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "persistence/PLA/CStorageHandler.h"
#include "persistence/PLAI/CAccessSynch.h"

namespace PLA {

CPersistenceMGR::CPersistenceMGR()
{
    FSAWin32::CZipFileContainer::registerContainerType();
}

CPersistenceMGR::~CPersistenceMGR() = default;

CStorageHandler& CPersistenceMGR::handler()
{
    std::lock_guard lock(m_handlerLock);
    if (m_handler == nullptr) m_handler = std::make_unique<CStorageHandler>(getThread());
    return *m_handler;
}

void CPersistenceMGR::doCreateSubSystem()
{
    handler();
}

bool CPersistenceMGR::doResolveRelations()
{
    return true;
}

// A catalogue that could not be read is traced; the loads then fail one by one.
bool CPersistenceMGR::doReadConfiguration()
{
    return true;
}

void CPersistenceMGR::doInitialize(TokenPtr) {}

// Every store is in its file when its answer comes; nothing is pending.
void CPersistenceMGR::doTerminate() {}

bool CPersistenceMGR::loadObject(SERI::IComplexType& object)
{
    return handler().loadObject(object);
}

void CPersistenceMGR::storeObject(SERI::IComplexType& object, PLAI::IReceiveDataCB* callback)
{
    handler().storeObject(object, callback);
}

void CPersistenceMGR::storeObject(SERI::IComplexType& object, PLAI::CAccessSynch& synch)
{
    handler().storeObject(object, &synch, true);
    synch.wait();
}

std::string CPersistenceMGR::getLoadedFrom(const SERI::IComplexType& object)
{
    return handler().getLoadedFrom(object);
}

PLAI::IStorageHandler* CPersistenceMGR::getStorageHandler()
{
    return &handler();
}

}  // namespace PLA
