/*
 * Owns the foot-id detection and the parameter loader, takes them through the start-up steps in
 * that order, and keeps the manager instance that getInstance() hands out.
 */
#include "machine/PFRPelmo2/CPFRecognitionMGR.h"

#include "machine/PFRPelmo2/CPresserFootIdDetection.h"
#include "machine/PFRPelmo2/CPresserFootLoader.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace PFRPelmo2 {

namespace {
// Initialised at compile time, so it is ready before the constructors of other static objects run.
constinit SYMI::CSubSystemInstance<CPFRecognitionMGR> s_instance;
}

CPFRecognitionMGR::CPFRecognitionMGR()
{
    setSubSystemInfo("PFRPelmo2", 0, 0, 0);
}

CPFRecognitionMGR::~CPFRecognitionMGR()
{
    m_detection.reset();
    m_loader.reset();
    s_instance.clear(this);
}

void CPFRecognitionMGR::setInstance(CPFRecognitionMGR* manager)
{
    s_instance.set(manager);
}

CPFRecognitionMGR* CPFRecognitionMGR::getInstance()
{
    return s_instance.get();
}

void CPFRecognitionMGR::doCreateSubSystem()
{
    m_detection = std::make_unique<CPresserFootIdDetection>();
    m_loader = std::make_unique<CPresserFootLoader>();
}

bool CPFRecognitionMGR::doResolveRelations()
{
    // The loader is made last, so a null one here means that creation did not finish.
    if (!m_loader) return false;
    const bool detection = m_detection->resolveRelations();
    // The loader is not resolved once the detection has failed.
    return detection && m_loader->resolveRelations();
}

bool CPFRecognitionMGR::doReadConfiguration()
{
    // Unlike the relations, both configurations are read even if the first fails.
    const bool detection = m_detection->readConfiguration();
    const bool loader = m_loader->readConfiguration();
    return detection && loader;
}

void CPFRecognitionMGR::doInitialize(TokenPtr token)
{
    m_detection->initialize(token);
    m_loader->initialize(token);
}

void CPFRecognitionMGR::doStart()
{
    m_loader->start();
}

void CPFRecognitionMGR::doTerminate()
{
    m_detection.reset();
}

}  // namespace PFRPelmo2
