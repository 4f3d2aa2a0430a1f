// The condition manager ("CCV", thread priority 20): it builds, on its own thread, the
// condition servers, the message handler that answers condition-set requests and the
// sewing-tool objects, and loads and validates the condition sets "CCV_ConditionSets" at the
// configuration step (a missing object or a string that names no item fails start-up).
//
//     auto* ccv = new CCV::CCCVMGR;          // the program entry, in its place
//     ccv->registerWithThreadMgr();
//     CCVI::ICCVMGR::setInstance(ccv);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CCVI/ICCVMGR.h"

namespace CCV {

class CCCVMsgHandler;
class CCCVSewingToolHandler;
class CCVCommonConditionServer;
class CCVNeedleLoader;
class CCVStitchplateLoader;
class CCVThreadlessHandler;
class CConditionSetDescriptorList;

class CCCVMGR : public CCVI::ICCVMGR {
public:
    static constexpr std::uint32_t defaultPriority = 20;

    CCCVMGR();
    // On the manager's thread (or after it ended).
    ~CCCVMGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    // Records the relation to the persistence manager, which loads the sets; always true.
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doCalibrate(TokenPtr token) override;
    void doTerminate() override {}

    CConditionSetDescriptorList& getConditionSets() const { return *m_conditionSets; }
    CCCVMsgHandler* getMsgHandler() const { return m_msgHandler.get(); }
    // The item index of the name, 0 for a name that is not in the item table.
    static std::int32_t conditionItemFromName(const std::string& name);

private:
    std::unique_ptr<CCVCommonConditionServer> m_commonServer;
    std::unique_ptr<CConditionSetDescriptorList> m_conditionSets;
    std::unique_ptr<CCCVMsgHandler> m_msgHandler;
    std::unique_ptr<CCCVSewingToolHandler> m_sewingToolHandler;
    std::unique_ptr<CCVStitchplateLoader> m_stitchplateLoader;
    std::unique_ptr<CCVNeedleLoader> m_needleLoader;
    std::unique_ptr<CCVThreadlessHandler> m_threadlessHandler;
};

}  // namespace CCV
