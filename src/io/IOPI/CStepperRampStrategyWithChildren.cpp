/*
 * Runs strategies as a sequence, loads such a tree from a file and links strategies by name. A
 * sequence sets the minimum steps of its children aside and gives each child its share just before
 * it runs, so a child that takes the remaining steps leaves enough for those after it. Proxies
 * forward to a strategy found in the tree by name, and resolveStrategyName rejects links that
 * would form a cycle. Loading ends with a check of the whole tree, and a failure leaves the root
 * without children.
 */
#include "io/IOPI/CStepperRampStrategyWithChildren.h"

#include "io/IOPI/CStepperRampStrategyCheck.h"
#include "io/IOPI/RampArithmetic.h"
#include "io/IOPI/TraceChannel.h"
#include "persistence/FSAWin32/CPathResolver.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

void CStepperRampStrategyWithChildren::serialize(SERI::ISerContext& context)
{
    IStepperRampStrategy::serialize(context);
    std::vector<IStepperRampStrategy*> strategies;
    if (isReading()) {
        SERI::stream(context, "Strategies", strategies, SERI::CGlobalFactory::getInstance());
        for (IStepperRampStrategy* strategy : strategies) appendChild(strategy);
    } else {
        for (const CStepperRampStrategyRef& child : m_children) strategies.push_back(child.get());
        SERI::stream(context, "Strategies", strategies, SERI::CGlobalFactory::getInstance());
    }
}

void CStepperRampStrategyWithChildren::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    // With 100 steps and children needing 10, 0 and 20, 70 remain after this. The first child gets
    // 80 and uses 10, a symmetric ramp in the middle uses the 70, and the last gets its 20.
    lowerWrapping(steps, reservedSteps());
    runChildren(steps, timeUs, consumer);
}

void CStepperRampStrategyWithChildren::runChildren(std::int32_t& steps, std::int32_t& timeUs,
                                                   IStepperRampCB* consumer)
{
    for (const CStepperRampStrategyRef& child : m_children) {
        raiseWrapping(steps, child->getMinSteps());
        child->runRamp(steps, timeUs, consumer);
    }
}

std::int32_t CStepperRampStrategyWithChildren::getMinSteps()
{
    return reservedSteps();
}

std::int32_t CStepperRampStrategyWithChildren::reservedSteps()
{
    // 0 stands for not yet summed. An unresolved proxy reports 0, so names must be resolved before
    // the first call, or the kept sum lacks the proxy's steps.
    if (m_reservedSteps == 0) {
        for (const CStepperRampStrategyRef& child : m_children) m_reservedSteps += child->getMinSteps();
    }
    return m_reservedSteps;
}

void CStepperRampStrategyWithChildren::resolveReferences(IStepperRampStrategy& root)
{
    for (const CStepperRampStrategyRef& child : m_children) child->resolveReferences(root);
}

CStepperRampStrategyRef CStepperRampStrategyWithChildren::findStrategy(const std::string& name)
{
    CStepperRampStrategyRef found = IStepperRampStrategy::findStrategy(name);
    // The own name is tried first, then the children in order with all below them; of several
    // strategies with one name, the first in this order wins.
    for (auto child = m_children.begin(); found.isNull() && child != m_children.end(); ++child) {
        found = (*child)->findStrategy(name);
    }
    return found;
}

void CStepperRampStrategyWithChildren::getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const
{
    for (const CStepperRampStrategyRef& child : m_children) strategies.push_back(child.get());
}

void CStepperRampStrategyWithChildren::clearChildren()
{
    m_children.clear();
    // The kept sum belongs to the removed children and would otherwise be set aside for the next
    // ones.
    m_reservedSteps = 0;
}

bool CStepperRampStrategyRoot::loadFromFile(const std::string& fileName)
{
    clearChildren();
    // The path check gets the part before the first '|', or the whole name when there is none; the
    // input below gets the full name.
    const std::string location = fileName.substr(0, fileName.find('|'));
    if (const char* reason = FSAWin32::CPathResolver::refusalReason(location)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Ramp strategy file refused, it ",
                  reason, ": ", fileName);
        return false;
    }
    // A name given with the drive is read from it as well.
    std::string name = fileName;
    if (name.size() >= 2 && (name[0] == 'V' || name[0] == 'v') && name[1] == ':') {
        // The drive is passed to the input separately, so it is cut off here: both V:\a and V:a
        // become a.
        name.erase(0, name.size() > 2 && name[2] == '\\' ? 3 : 2);
    }
    SERI::CTextFileInput input(name, "V:", SERI::kFormatByPath, 0);
    // The state is asked twice, after opening and after reading. A read that fails midway can
    // leave some children behind, hence the clearing below.
    if (input.isOK()) input.streamComplexType(*this);
    if (!input.isOK()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Ramp strategy file not read: ",
                  fileName);
        clearChildren();
        return false;
    }
    // Proxies must be resolved by now, since an unresolved one reports a configuration error and
    // the whole file is refused.
    const std::string problem = checkStrategyTree(*this);
    if (!problem.empty()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Ramp strategy file ", fileName,
                  " refused: ", problem);
        clearChildren();
        return false;
    }
    return true;
}

void CStepperRampStrategyProxy::serialize(SERI::ISerContext& context)
{
    IStepperRampStrategy::serialize(context);
    SERI::stream(context, "RealStrategyName", m_realName);
}

void CStepperRampStrategyProxy::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    // Steps and time stay as they are, so the caller still sees the steps as left over.
    if (m_real.isNull()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Ramp strategy proxy ",
                  getStrategyName(), " runs nothing: ", m_realName, " is not resolved");
        return;
    }
    m_real->runRamp(steps, timeUs, consumer);
}

std::int32_t CStepperRampStrategyProxy::getMinSteps()
{
    // Passing on the real minimum lets the parent set aside the right number of steps for the
    // proxy.
    return m_real.isNull() ? 0 : m_real->getMinSteps();
}

void CStepperRampStrategyProxy::resolveReferences(IStepperRampStrategy& root)
{
    resolveStrategyName(root, m_realName, *this, m_real);
}

const char* CStepperRampStrategyProxy::getConfigurationError() const
{
    return m_real.isNull() ? "its RealStrategyName names no strategy of the tree that it may run" : nullptr;
}

void CStepperRampStrategyProxy::getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const
{
    if (!m_real.isNull()) strategies.push_back(m_real.get());
}

void resolveStrategyName(IStepperRampStrategy& root, const std::string& name, IStepperRampStrategy& referrer,
                         CStepperRampStrategyRef& reference)
{
    // A link once made is kept, so resolving the same tree again changes nothing.
    if (!reference.isNull()) return;
    CStepperRampStrategyRef found = root.findStrategy(name);
    // No trace here; a proxy left without its target reports this through getConfigurationError.
    if (found.isNull()) return;
    // The link is refused if the found strategy already leads back to the referrer, as when a
    // proxy names the group it sits in. Of two proxies naming each other, the first is linked and
    // the second is refused, because the first link is already visible to this walk.
    if (runsStrategy(*found.get(), referrer)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Ramp strategy ",
                  referrer.getStrategyName(), " may not name ", name, ": it would run itself");
        return;
    }
    reference = found;
}

}  // namespace IOPI
