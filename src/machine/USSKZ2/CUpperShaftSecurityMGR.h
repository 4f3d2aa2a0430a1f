// The subsystem manager of the upper-shaft security ("USS", priority 11): it makes the
// security on its thread, has it read its configuration, look up its points, initialise and
// start; at prepare-terminate it ends the security's polling and trigger, and deletes it at
// terminate. A system fatal error ends the security's retriggering for good.
#pragma once

#include <memory>

#include "system/SYMI/ISubSystemMGR.h"

namespace USSKZ2 {

class CUpperShaftSecurity;

class CUpperShaftSecurityMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 11;

    CUpperShaftSecurityMGR();
    ~CUpperShaftSecurityMGR() override;

    // Once, by the program entry: stores the manager and registers it with the system manager.
    static void setInstance(CUpperShaftSecurityMGR* manager);
    static CUpperShaftSecurityMGR* getInstance();

    std::string getName() const override { return "USS"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;
    void onFatalError() override;

    CUpperShaftSecurity* getSecurity() const { return m_security.get(); }

private:
    std::unique_ptr<CUpperShaftSecurity> m_security;
};

}  // namespace USSKZ2
