#include "commands/CCV/CCCVMGR.h"

#include "commands/CCV/CCCVMsgHandler.h"
#include "commands/CCV/CCCVSewingToolHandler.h"
#include "commands/CCV/CCVCommonConditionServer.h"
#include "commands/CCV/CCVThreadlessHandler.h"
#include "commands/CCV/CCVToolSetLoader.h"
#include "commands/CCV/CConditionSetDescriptorList.h"
#include "commands/CCV/TraceChannel.h"
#include "commands/CCVI/ConditionItems.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMsgReceiver.h"
#include "persistence/PLAI/IPersistenceMGR.h"

namespace CCV {

CCCVMGR::CCCVMGR() : m_conditionSets(std::make_unique<CConditionSetDescriptorList>()) {}

CCCVMGR::~CCCVMGR()
{
    // In the order they were made.
    m_commonServer.reset();
    m_msgHandler.reset();
    m_conditionSets.reset();
    m_sewingToolHandler.reset();
    m_stitchplateLoader.reset();
    m_needleLoader.reset();
    m_threadlessHandler.reset();
}

void CCCVMGR::doCreateSubSystem()
{
    QEL_ASSERT(m_commonServer == nullptr);
    // Made whole: each leaves its channels before it is taken apart at the end. No message
    // reaches them before every subsystem is made (the machine controller starts messaging).
    m_commonServer = std::make_unique<CCVCommonConditionServer>();
    m_msgHandler = MSGI::makeWhole<CCCVMsgHandler>(*m_conditionSets);
    m_sewingToolHandler = MSGI::makeWhole<CCCVSewingToolHandler>();
    m_stitchplateLoader = MSGI::makeWhole<CCVStitchplateLoader>();
    m_needleLoader = MSGI::makeWhole<CCVNeedleLoader>();
    m_threadlessHandler = MSGI::makeWhole<CCVThreadlessHandler>();
}

bool CCCVMGR::doResolveRelations()
{
    PLAI::IPersistenceMGR::getInstance();
    return true;
}

bool CCCVMGR::doReadConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    if (persistence == nullptr || !persistence->loadObject(*m_conditionSets)) {
        QEL_TRACE(CCV::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Failed to load CCV Conditionsets");
        return false;
    }
    if (!m_conditionSets->validate()) {
        QEL_TRACE(CCV::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "ConditionSets are containing invalid Condition-Strings!");
        // The file to blame.
        const std::string file = persistence->getLoadedFrom(*m_conditionSets);
        if (!file.empty()) {
            QEL_TRACE(CCV::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CCV_ConditionSets read from ",
                      file, " names conditions that are no items");
        }
        return false;
    }
    return true;
}

// Both steps are confirmed when the token is released, on return.
void CCCVMGR::doInitialize(TokenPtr) {}

void CCCVMGR::doCalibrate(TokenPtr) {}

std::int32_t CCCVMGR::conditionItemFromName(const std::string& name)
{
    return CCVI::conditionItemFromName(name);
}

}  // namespace CCV
