/*
 * Files strategies by set name and passes life-cycle calls on to them. A register call goes
 * through findOrMake, so the kinds registered under one name end up in the same set. The calls for
 * all sets walk the map, and each set then walks its own strategies, so a strategy has to be
 * registered before such a call to take part in it.
 */
#include "machine/PCS/CPCSStrategyRegistry.h"

namespace PCS {

bool CPCSStrategySet::isComplete() const
{
    return !m_fabricThickness.isNull() && !m_pressureSetting.isNull() && !m_pressureController.isNull();
}

void CPCSStrategySet::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    if (!m_fabricThickness.isNull()) m_fabricThickness->initialize(token);
    if (!m_pressureSetting.isNull()) m_pressureSetting->initialize(token);
    if (!m_pressureController.isNull()) m_pressureController->initialize(token);
}

bool CPCSStrategySet::loadConfiguration()
{
    if (!m_fabricThickness.isNull() && !m_fabricThickness->loadConfiguration()) return false;
    if (!m_pressureSetting.isNull() && !m_pressureSetting->loadConfiguration()) return false;
    return m_pressureController.isNull() || m_pressureController->loadConfiguration();
}

bool CPCSStrategySet::reset()
{
    if (!m_fabricThickness.isNull()) m_fabricThickness->start();
    if (!m_pressureSetting.isNull()) m_pressureSetting->start();
    if (!m_pressureController.isNull()) m_pressureController->start();
    return true;
}

CPCSStrategyRegistry& CPCSStrategyRegistry::instance()
{
    // Built at first use, so a strategy can be registered even during static initialisation
    // elsewhere.
    static CPCSStrategyRegistry registry;
    return registry;
}

CPCSStrategySet& CPCSStrategyRegistry::findOrMake(const std::string& name)
{
    // A new name first gets an empty reference; set refers to the map entry itself, so the
    // assignment below stores the new set there.
    CPCSStrategySetRef& set = m_sets[name];
    if (set.isNull()) set = new CPCSStrategySet(name);
    return *set.get();
}

void CPCSStrategyRegistry::registerFabricThickness(const std::string& name, PCSI::IPCSFabricThickness* strategy)
{
    findOrMake(name).setFabricThickness(strategy);
}

void CPCSStrategyRegistry::registerPressureSetting(const std::string& name, PCSI::IPCSPressureSetting* strategy)
{
    findOrMake(name).setPressureSetting(strategy);
}

void CPCSStrategyRegistry::registerPressureController(const std::string& name, PCSI::IPCSPressureController* strategy)
{
    findOrMake(name).setPressureController(strategy);
}

CPCSStrategySetRef CPCSStrategyRegistry::find(const std::string& name) const
{
    // Unlike operator[], find adds no entry for an unknown name, which keeps empty references out
    // of the map that the loops below dereference unchecked.
    const auto found = m_sets.find(name);
    return found != m_sets.end() ? found->second : CPCSStrategySetRef();
}

void CPCSStrategyRegistry::initializeAll(const SYMI::CConfirmationTokenPtr& token)
{
    for (auto& [name, set] : m_sets) set->initialize(token);
}

bool CPCSStrategyRegistry::loadConfigurationAll()
{
    for (auto& [name, set] : m_sets) {
        // If "Constant" fails, "Floating" and "Regulation" are not asked, and nothing already
        // loaded is undone.
        if (!set->loadConfiguration()) return false;
    }
    return true;
}

bool CPCSStrategyRegistry::resetAll()
{
    for (auto& [name, set] : m_sets) set->reset();
    return true;
}

}  // namespace PCS
