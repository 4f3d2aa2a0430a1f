// The named sets of pressure-control strategies. A set holds one strategy of each kind
// (fabric thickness, pressure setting, pressure controller), each of which may be missing; the
// one registry of the process files the sets by name in byte order ("Constant", "Floating",
// "Regulation") and runs their life cycle over all of them. Sets and strategies are counted:
// the registry and every holder of a reference keep them alive.
#pragma once

#include <map>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CRefCounted.h"
#include "interfaces/PCSI/IPCS.h"

namespace PCS {

class CPCSStrategySet : public MMU::CRefCounted {
public:
    explicit CPCSStrategySet(std::string name) : m_name(std::move(name)) {}

    const std::string& getName() const { return m_name; }
    PCSI::IPCSFabricThickness* getFabricThickness() const { return m_fabricThickness.get(); }
    PCSI::IPCSPressureSetting* getPressureSetting() const { return m_pressureSetting.get(); }
    PCSI::IPCSPressureController* getPressureController() const { return m_pressureController.get(); }
    bool isComplete() const;

    void setFabricThickness(PCSI::IPCSFabricThickness* strategy) { m_fabricThickness = strategy; }
    void setPressureSetting(PCSI::IPCSPressureSetting* strategy) { m_pressureSetting = strategy; }
    void setPressureController(PCSI::IPCSPressureController* strategy) { m_pressureController = strategy; }

    // Each over the strategies present, thickness, setting, controller.
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    // Stops at the first strategy that fails; a missing strategy counts as loaded.
    bool loadConfiguration();
    bool reset();

private:
    MMU::CRcPtr<PCSI::IPCSFabricThickness> m_fabricThickness;
    std::string m_name;
    MMU::CRcPtr<PCSI::IPCSPressureController> m_pressureController;
    MMU::CRcPtr<PCSI::IPCSPressureSetting> m_pressureSetting;
};

using CPCSStrategySetRef = MMU::CRcPtr<CPCSStrategySet>;

class CPCSStrategyRegistry {
public:
    // The registry, made on the first call and kept to process exit.
    static CPCSStrategyRegistry& instance();

    // Files the strategy in the set of that name (made when missing), replacing (and
    // releasing) the one of its kind that was there.
    void registerFabricThickness(const std::string& name, PCSI::IPCSFabricThickness* strategy);
    void registerPressureSetting(const std::string& name, PCSI::IPCSPressureSetting* strategy);
    void registerPressureController(const std::string& name, PCSI::IPCSPressureController* strategy);

    // The set of that name, or an empty reference.
    CPCSStrategySetRef find(const std::string& name) const;

    // Each set in name order: initialise with a copy of the token; load while all so far
    // loaded (true only when all did); reset.
    void initializeAll(const SYMI::CConfirmationTokenPtr& token);
    bool loadConfigurationAll();
    bool resetAll();

    // For tests: forgets every set.
    void clear() { m_sets.clear(); }

private:
    CPCSStrategySet& findOrMake(const std::string& name);

    std::map<std::string, CPCSStrategySetRef> m_sets;
};

}  // namespace PCS
