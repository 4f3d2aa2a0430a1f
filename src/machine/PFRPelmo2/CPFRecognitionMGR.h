// The subsystem manager of the presser-foot recognition ("PFRPelmo2", priority 11): it makes the
// foot-id detection and the parameter loader on its thread and takes them through the system
// manager's steps; terminate deletes the detection, the loader stays to the end.
#pragma once

#include <memory>

#include "system/SYMI/ISubSystemMGR.h"

namespace PFRPelmo2 {

class CPresserFootIdDetection;
class CPresserFootLoader;

class CPFRecognitionMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 11;

    CPFRecognitionMGR();
    ~CPFRecognitionMGR() override;

    // Stores the manager once (null or a second one is a failed check) and registers it with
    // the system manager.
    static void setInstance(CPFRecognitionMGR* manager);
    static CPFRecognitionMGR* getInstance();

    std::string getName() const override { return "PFRPelmo2"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doStart() override;
    void doTerminate() override;

    CPresserFootIdDetection* getDetection() const { return m_detection.get(); }
    CPresserFootLoader* getLoader() const { return m_loader.get(); }

private:
    std::unique_ptr<CPresserFootIdDetection> m_detection;
    std::unique_ptr<CPresserFootLoader> m_loader;
};

}  // namespace PFRPelmo2
