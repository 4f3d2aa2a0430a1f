#include "emulator/PFE/CPlatformEmulatorMGR.h"

#include "emulator/PFE/CDigitalInputPoint.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IIOPointMGR.h"

namespace PFE {

namespace {

CPlatformEmulatorMGR* s_instance = nullptr;

IOPI::IIOPointMGR& pointManager()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    QEL_ASSERT(points != nullptr);
    return *points;
}

}  // namespace

void CPlatformEmulatorMGR::create()
{
    QEL_ASSERT(s_instance == nullptr);
    s_instance = new CPlatformEmulatorMGR;
}

void CPlatformEmulatorMGR::destroy()
{
    QEL_ASSERT(s_instance != nullptr);
    delete s_instance;
    s_instance = nullptr;
}

CPlatformEmulatorMGR* CPlatformEmulatorMGR::getInstance()
{
    return s_instance;
}

CPlatformEmulatorMGR::CPlatformEmulatorMGR()
{
    IOPI::IIOPointMGR& points = pointManager();
    m_digitalInputs.push_back(std::make_unique<CDigitalInputPoint>("diPowerDownDetection", "power down detection"));
    for (const auto& input : m_digitalInputs) points.registerIOPoint(input->getPointId(), input.get());
}

CPlatformEmulatorMGR::~CPlatformEmulatorMGR()
{
    IOPI::IIOPointMGR& points = pointManager();
    for (const auto& input : m_digitalInputs) points.unregisterIOPoint(input->getPointId());
}

CDigitalInputPoint* CPlatformEmulatorMGR::findDigitalInput(const char* pointId) const
{
    for (const auto& input : m_digitalInputs) {
        if (input->getPointId() == pointId) return input.get();
    }
    return nullptr;
}

}  // namespace PFE
