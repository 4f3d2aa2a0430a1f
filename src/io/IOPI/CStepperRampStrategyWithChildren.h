// The strategies that hold a list of children ("Strategies"), run in order: the base keeps
// aside, for each child, the steps that the children after it take for themselves
// (getMinSteps), so a child that takes whatever it is given fills the motion up to what the
// later ones need. CStepperRampStrategyRoot is the top of a tree and loads it from a file;
// CStepperRampStrategyProxy runs the strategy of another name in the tree.
#pragma once

#include <string>
#include <vector>

#include "io/IOPI/IStepperRampStrategy.h"
#include "io/IOPI/RampStrategyClass.h"

namespace IOPI {

class CStepperRampStrategyWithChildren : public IStepperRampStrategy {
public:
    using Children = std::vector<CStepperRampStrategyRef>;

    // "Strategies": each child written with its class name, created by the global factory.
    void serialize(SERI::ISerContext& context) override;
    // Runs the children in order, the steps the children take for themselves kept apart.
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    // The sum of the children's, cached once it is not 0.
    std::int32_t getMinSteps() override;
    void resolveReferences(IStepperRampStrategy& root) override;
    // Its own name first, then each child depth first; the first match.
    CStepperRampStrategyRef findStrategy(const std::string& name) override;
    void getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const override;

    const Children& getChildren() const { return m_children; }
    void appendChild(IStepperRampStrategy* child) { m_children.emplace_back(child); }
    void clearChildren();

protected:
    // The sum of the children's getMinSteps, cached once it is not 0.
    std::int32_t reservedSteps();
    // One pass over the children with the steps as given (the reserved steps already apart).
    void runChildren(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer);

private:
    std::int32_t m_reservedSteps = 0;
    Children m_children;
};

class CStepperRampStrategyRoot : public CStepperRampStrategyWithChildren {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyRoot)

    // Empties the children and reads the root from the file on "V:" (format by the extension;
    // "archive.zip|member" names an archive member). False, with an Error line on "IOPI", when
    // the path leaves the data root, the file cannot be read, or the tree cannot run as
    // configured; the children are empty then.
    bool loadFromFile(const std::string& fileName);
};

class CStepperRampStrategyProxy : public IStepperRampStrategy {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyProxy)

    void serialize(SERI::ISerContext& context) override;
    // Pass through to the resolved strategy; unresolved: nothing (an Error line) and 0.
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    std::int32_t getMinSteps() override;
    // While unresolved: the root's strategy of the real name, unless it would run the proxy
    // itself (a cycle, refused with an Error line).
    void resolveReferences(IStepperRampStrategy& root) override;
    const char* getConfigurationError() const override;
    void getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const override;

    const std::string& getRealStrategyName() const { return m_realName; }
    void setRealStrategyName(const std::string& name) { m_realName = name; }
    IStepperRampStrategy* getRealStrategy() const { return m_real.get(); }

private:
    std::string m_realName;
    CStepperRampStrategyRef m_real;
};

// Looks a named strategy up in the root for a referring strategy: the reference stays empty
// when the name is missing, and when the found strategy would run the referring one (a cycle,
// refused with an Error line).
void resolveStrategyName(IStepperRampStrategy& root, const std::string& name, IStepperRampStrategy& referrer,
                         CStepperRampStrategyRef& reference);

}  // namespace IOPI
