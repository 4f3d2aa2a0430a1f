/*
 * Compares the mounted tools with the recommended ones whenever a tool name or the layer mode is
 * announced, and reports the result for one item. receive() first checks that the layer mode
 * belongs to this server, then tests presser foot, stitch plate and needle in that order, stopping
 * at the first that fails. Each test compares last announced texts, first with the recommendation
 * and then with the alternatives.
 */
#include "commands/CCV/CEmbroideryToolsServer.h"

#include <algorithm>
#include <string>

#include "commands/CCV/CLastParameter.h"
#include "commands/CCV/ConditionParameters.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"

namespace CCV {

namespace {

// Recommendations and alternatives are not subscribed to; their latest values are read when one of
// these four is announced.
constexpr std::int32_t kEmbroideryToolParams[] = {ParamId::PresserFootName, ParamId::StitchPlateName, ParamId::NeedleName,
                                     ParamId::LayerMode};

// The recommendation and alternatives parameters of a tool name.
struct CToolParameters {
    std::int32_t recommendation;
    std::int32_t alternatives;
};

// Accepts only the three tool names; LayerMode is watched too but has no such pair.
CToolParameters toolParameters(std::int32_t toolId)
{
    switch (toolId) {
    case ParamId::PresserFootName: return {ParamId::PresserFootRecommendation, ParamId::PresserFootAlternatives};
    case ParamId::StitchPlateName: return {ParamId::StitchPlateRecommendation, ParamId::StitchPlateAlternatives};
    case ParamId::NeedleName: return {ParamId::NeedleRecommendation, ParamId::NeedleAlternatives};
    default: QEL_ASSERT(false);
    }
}

// The text values of both parameters; false when either has none.
bool textsOf(std::int32_t first, std::int32_t second, std::string& firstText, std::string& secondText)
{
    return CLastParameter(first).getText(firstText) && CLastParameter(second).getText(secondText);
}

}  // namespace

CEmbroideryToolsServer::CEmbroideryToolsServer(std::int32_t item, std::vector<std::int32_t> layerModes)
    : m_item(item), m_layerModes(std::move(layerModes))
{
    for (const std::int32_t id : kEmbroideryToolParams) subscribe(id, true);
}

CEmbroideryToolsServer::~CEmbroideryToolsServer()
{
    for (const std::int32_t id : kEmbroideryToolParams) subscribe(id, false);
}

bool CEmbroideryToolsServer::isModeListed(std::int32_t mode) const
{
    return std::find(m_layerModes.begin(), m_layerModes.end(), mode) != m_layerModes.end();
}

bool CEmbroideryToolsServer::isToolSuitable(std::int32_t toolId) const
{
    std::string current;
    std::string recommended;
    // Without a text for both the tool and its recommendation the tool is unsuitable, and the
    // alternatives are not consulted.
    return textsOf(toolId, toolParameters(toolId).recommendation, current, recommended) &&
           (current == recommended || isAlternative(toolId));
}

bool CEmbroideryToolsServer::isAlternative(std::int32_t toolId) const
{
    std::string current;
    std::string alternatives;
    if (!textsOf(toolId, toolParameters(toolId).alternatives, current, alternatives)) return false;
    std::vector<std::string> parts;
    UTIL::split(alternatives, ",", parts);
    // The part is taken by value because trim changes it. From "A, B" the split gives "A" and "
    // B", and only the trimmed "B" equals a mounted "B"; the comparison is exact.
    return std::any_of(parts.begin(), parts.end(), [&](std::string part) {
        UTIL::trim(part);
        return part == current;
    });
}

void CEmbroideryToolsServer::receive(const PARI::CMsgPARParameterChanged& message)
{
    // A layer mode message is read directly, so the result does not depend on the stored last
    // value being up to date already.
    const CLastParameter mode = message.getParameterId() == ParamId::LayerMode
                                    ? CLastParameter(message.getParameter())
                                    : CLastParameter(ParamId::LayerMode);
    std::int32_t layerMode = 0;
    // Returning without a report leaves the item's earlier state as it was.
    if (!mode.getLong(layerMode) || !isModeListed(layerMode)) return;
    bool ok = false;
    // Since ok starts false, a missing presser foot recommendation makes the item unfulfilled. A
    // missing stitch plate or needle recommendation only skips that test: a matching foot, no
    // plate recommendation and a matching needle give true.
    if (CLastParameter(ParamId::PresserFootRecommendation).hasValue()) ok = isToolSuitable(ParamId::PresserFootName);
    if (ok && CLastParameter(ParamId::StitchPlateRecommendation).hasValue()) ok = isToolSuitable(ParamId::StitchPlateName);
    if (ok && CLastParameter(ParamId::NeedleRecommendation).hasValue()) ok = isToolSuitable(ParamId::NeedleName);
    // The third argument asks for the user's confirmation, exactly when the tools do not suit.
    report(m_item, ok, !ok);
}

}  // namespace CCV
