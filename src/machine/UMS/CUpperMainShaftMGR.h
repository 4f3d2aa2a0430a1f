// The subsystem manager of the main-shaft drive ("UMS", priority 13, not shareable): it makes
// the drive's objects on its thread, wires them, has them read their configuration (every
// reader is asked, also after a failure), initialises and starts them, hands a fatal error to
// the position controller and deletes them at the end.
#pragma once

#include <memory>

#include "system/SYMI/ISubSystemMGR.h"

namespace UMS {

class CCurrentObserver;
class CDrive;
class CMoveToWindowFastHandler;
class CMinTimeManager;
class CPositionController;
class CSpeedMsgHandler;
class CWindowEncoderManager;

class CUpperMainShaftMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 13;

    CUpperMainShaftMGR();
    ~CUpperMainShaftMGR() override;

    // Once, by the program entry: stores the manager and registers it with the system manager.
    static void setInstance(CUpperMainShaftMGR* manager);
    static CUpperMainShaftMGR* getInstance();

    std::string getName() const override { return "UMS"; }
    std::uint32_t getPriority() const override { return defaultPriority; }
    std::uint32_t getStackSize() const override { return 0; }
    bool isShareable() const override { return false; }
    bool runsOnWindowThread() const override { return false; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;
    void onFatalError() override;

    CDrive* getDrive() const { return m_drive.get(); }
    CMinTimeManager* getMinTimeManager() const { return m_minTimeManager.get(); }
    CPositionController* getPositionController() const { return m_positionController.get(); }
    CSpeedMsgHandler* getSpeedMsgHandler() const { return m_speedMsgHandler.get(); }
    CWindowEncoderManager* getWindowEncoderManager() const { return m_windowEncoderManager.get(); }
    CCurrentObserver* getCurrentObserver() const { return m_currentObserver.get(); }
    CMoveToWindowFastHandler* getFastHandler() const { return m_fastHandler.get(); }

private:
    std::unique_ptr<CDrive> m_drive;
    std::unique_ptr<CMinTimeManager> m_minTimeManager;
    std::unique_ptr<CPositionController> m_positionController;
    std::unique_ptr<CSpeedMsgHandler> m_speedMsgHandler;
    std::unique_ptr<CWindowEncoderManager> m_windowEncoderManager;
    std::unique_ptr<CCurrentObserver> m_currentObserver;
    std::unique_ptr<CMoveToWindowFastHandler> m_fastHandler;
};

}  // namespace UMS
