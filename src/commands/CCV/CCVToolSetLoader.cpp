/*
 * Turns the announcement of a tool name into announcements of that tool's stored parameters. The
 * base class does all the work: receive() extracts the name, loadSet() loads the set and sends
 * from it. The two subclasses differ only in prefix, watched parameter and failure text.
 */
#include "commands/CCV/CCVToolSetLoader.h"

#include "commands/CCV/CLastParameter.h"
#include "commands/CCV/ConditionParameters.h"
#include "commands/CCV/TraceChannel.h"
#include "parameters/PARI/CParamSetPacker.h"
#include "parameters/PARI/CRwParamSet.h"
#include "persistence/PLAI/IPersistenceMGR.h"

namespace CCV {

// Only the pointers are kept, so both strings must outlive the loader; the subclasses pass
// literals.
CCVToolSetLoader::CCVToolSetLoader(const char* prefix, std::int32_t watchedId, const char* failure)
    : m_prefix(prefix), m_failure(failure)
{
    subscribe(watchedId, true);
}

CCVToolSetLoader::~CCVToolSetLoader() = default;

void CCVToolSetLoader::receive(const PARI::CMsgPARParameterChanged& message)
{
    // A name of another type than text is no name.
    std::string name;
    if (CLastParameter(message.getParameter()).getText(name)) loadSet(name);
}

bool CCVToolSetLoader::loadSet(const std::string& toolName)
{
    const std::string setName = m_prefix + toolName;
    // Replaced before loading, so after a failure getLoadedSet() returns the packer made for the
    // new name, not the earlier tool's set.
    m_loaded = std::make_unique<PARI::CParamSetPacker>(setName);
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    if (persistence == nullptr || !persistence->loadObject(*m_loaded)) {
        QEL_TRACE(CCV::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, m_failure, setName);
        return false;
    }
    const PARI::CRwParamSet& set = m_loaded->getParamSet();
    PARI::IParameterSet::CIterator it;
    // The loop has no step of its own: the calls that take the iterator move it on, so an added
    // increment would skip parameters.
    for (set.begin(it); set.isValid(it);) {
        const MMU::CRcPtrConst<PARI::CParameter> parameter = set.getAt(it);
        // Only parameters that pass this Temp check are announced; the others just stay in the
        // loaded set.
        if (PARI::CParameter::hasValueConst(parameter, PARI::CParameter::Temp, true)) send(parameter);
    }
    return true;
}

CCVNeedleLoader::CCVNeedleLoader() : CCVToolSetLoader("QEL_NEEDLE_", ParamId::NeedleName, "Failed to load Needle-Params: ")
{
}

CCVStitchplateLoader::CCVStitchplateLoader()
    : CCVToolSetLoader("QEL_STP_", ParamId::StitchPlateName, "Failed to load Stitchplate-Params: ")
{
}

}  // namespace CCV
