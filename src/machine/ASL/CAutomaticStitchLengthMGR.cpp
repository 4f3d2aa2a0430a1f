#include "machine/ASL/CAutomaticStitchLengthMGR.h"

#include "machine/ASL/CKmtFoot.h"
#include "machine/ASL/TraceChannel.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace ASL {

namespace {
constinit SYMI::CSubSystemInstance<CAutomaticStitchLengthMGR> s_instance;
}

CAutomaticStitchLengthMGR::CAutomaticStitchLengthMGR()
{
    setSubSystemInfo("ASL", 1, 23, 45);
}

CAutomaticStitchLengthMGR::~CAutomaticStitchLengthMGR()
{
    s_instance.clear(this);
}

void CAutomaticStitchLengthMGR::setInstance(CAutomaticStitchLengthMGR* manager)
{
    s_instance.set(manager);
}

CAutomaticStitchLengthMGR* CAutomaticStitchLengthMGR::getInstance()
{
    return s_instance.get();
}

void CAutomaticStitchLengthMGR::doCreateSubSystem()
{
    m_foot = std::make_unique<CKmtFoot>(getThread());
}

bool CAutomaticStitchLengthMGR::doResolveRelations()
{
    return m_foot->createUartDevice();
}

bool CAutomaticStitchLengthMGR::doReadConfiguration()
{
    return m_foot->readConfiguration();
}

void CAutomaticStitchLengthMGR::doInitialize(TokenPtr token)
{
    m_foot->start(std::move(token));
}

void CAutomaticStitchLengthMGR::onSystemInitialized()
{
    m_foot->initialise(this);
}

void CAutomaticStitchLengthMGR::doPrepareTerminate(TokenPtr token)
{
    m_foot->prepareTerminate(std::move(token));
}

void CAutomaticStitchLengthMGR::doTerminate()
{
    m_foot.reset();
}

void CAutomaticStitchLengthMGR::applicationStarted()
{
    trace(TCSI::Level::Info, "CAutomaticStitchLengthMGR: the sensor foot runs its application");
}

void CAutomaticStitchLengthMGR::commandFailed()
{
    if (m_downloading) {
        m_downloading = false;
        trace(TCSI::Level::Warning, "CAutomaticStitchLengthMGR: the sensor foot's firmware could not be written");
        return;
    }
    trace(TCSI::Level::Warning, "CAutomaticStitchLengthMGR: the sensor foot could not be initialised");
}

void CAutomaticStitchLengthMGR::downloadIsNecessary()
{
    trace(TCSI::Level::Warning, "CAutomaticStitchLengthMGR: the sensor foot needs new firmware");
    if (m_downloaded) return;
    m_downloaded = true;
    m_downloading = true;
    m_foot->runner1.addCommand(&m_foot->download, this);
}

void CAutomaticStitchLengthMGR::commandDone()
{
    m_downloading = false;
    trace(TCSI::Level::Info, "CAutomaticStitchLengthMGR: the sensor foot's firmware was written");
    m_foot->initialise(this);
}

}  // namespace ASL
