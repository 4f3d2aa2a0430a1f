/*
 * Derives the allowed needle penetration and needle bar ranges from the widths of stitch plate,
 * presser foot and needle, and announces them as parameters. A change of a subscribed parameter
 * starts a full recalculation from the last known values, not just from the one that changed.
 * Ranges are flat lists of doubles in which even indexes open a range and odd ones close it. The
 * outcome also goes out as the state of a condition item, which tells whether the needle fits.
 */
#include "commands/CCV/CCCVSewingToolHandler.h"

#include <algorithm>
#include <utility>

#include "commands/CCV/CLastParameter.h"
#include "commands/CCV/ConditionParameters.h"
#include "commands/CCV/TraceChannel.h"

namespace CCV {

namespace {

constexpr std::int32_t kAdequateSewingTool = 1;
constexpr std::int32_t kSewingToolParams[] = {ParamId::PresserFootWidthRange, ParamId::StitchPlateWidthRange,
                                     ParamId::NeedleWidthRange, ParamId::PresserFootWidthBarrier};

bool isPunch(std::int32_t nameId, bool orPunchFoot = false)
{
    const CLastParameter name(nameId);
    return name.isText(kPunchToolName) || (orPunchFoot && name.isText(kPunchFootName));
}

}  // namespace

CCCVSewingToolHandler::CCCVSewingToolHandler()
{
    for (const std::int32_t id : kSewingToolParams) subscribe(id, true);
}

void CCCVSewingToolHandler::receive(const PARI::CMsgPARParameterChanged& message)
{
    if (CLastParameter(message.getParameter()).hasValue()) calculateSewingRanges();
}

// Sweeps over the sorted edges and keeps the stretches where two ranges are open at once. For {-3,
// 3} and {-2, 5} the count reaches 2 at -2 and drops at 3, giving {-2, 3}. Each input must hold
// complete pairs that do not overlap within the same list, or it would count twice by itself.
std::vector<double> CCCVSewingToolHandler::intersect(const std::vector<double>& a, const std::vector<double>& b)
{
    // Edges: value and +1 for an opening, -1 for a closing; openings sort before closings.
    std::vector<std::pair<double, int>> edges;
    for (const std::vector<double>* list : {&a, &b}) {
        for (std::size_t i = 0; i < list->size(); ++i) edges.emplace_back((*list)[i], i % 2 == 0 ? 1 : -1);
    }
    // Openings first at equal values keeps ranges that only touch: {0, 5} and {5, 8} give the
    // single point {5, 5}.
    std::stable_sort(edges.begin(), edges.end(), [](const auto& x, const auto& y) {
        return x.first < y.first || (x.first == y.first && x.second > y.second);
    });
    std::vector<double> result;
    int count = 0;
    for (const auto& [value, weight] : edges) {
        const int before = count;
        count += weight;
        if (before < 2 && count >= 2) result.push_back(value);
        if (before >= 2 && count < 2) result.push_back(value);
    }
    return result;
}

void CCCVSewingToolHandler::calculateSewingRanges()
{
    const bool punch = isPunch(ParamId::NeedleName) || isPunch(ParamId::PresserFootName, true) ||
                       isPunch(ParamId::StitchPlateName);
    const CLastParameter plate(ParamId::StitchPlateWidthRange);
    const CLastParameter foot(ParamId::PresserFootWidthRange);
    // Both ranges are needed; until then nothing is announced.
    if (plate.getDoubleVector() == nullptr || foot.getDoubleVector() == nullptr) return;
    const std::vector<double> penetration = intersect(*plate.getDoubleVector(), *foot.getDoubleVector());
    announce(ParamId::AllowedNeedlePenetrationRange, &penetration);

    const CLastParameter needleRange(ParamId::NeedleWidthRange);
    const std::vector<double>* needle = needleRange.getDoubleVector();
    // A range with fewer than two values names no needle: as if there were none.
    if (needle == nullptr || needle->size() < 2) {
        announce(ParamId::AllowedNeedleBarRange, nullptr);
        reportAdequate(false);
        return;
    }
    // A needle with several ranges is treated as one span from its first to its last value.
    const double left = needle->front();
    const double right = needle->back();
    std::vector<double> bar;
    for (std::size_t i = 0; i + 1 < penetration.size(); i += 2) {
        // The bar may move as far as the outer needle edges stay inside the opening: penetration
        // {-4, 4} with needle {-1, 1} gives {-3, 3}. An opening narrower than the needle yields b
        // below a and is skipped.
        const double a = penetration[i] - left;
        const double b = penetration[i + 1] - right;
        if (b < a) continue;
        bar.push_back(punch ? 0.0 : a);
        bar.push_back(punch ? 0.0 : b);
    }
    // A needle with several ranges can fit although its whole span fits no single opening. Needle
    // {-2, -1, 1, 2} in penetration {-3, -0.5, 0.5, 3} leaves the loop with no range, yet each
    // part lies in an opening, so only the bar position 0 is allowed.
    if (bar.empty() && intersect(*needle, penetration) == *needle) bar = {0.0, 0.0};
    announce(ParamId::AllowedNeedleBarRange, &bar);
    reportAdequate(!bar.empty());

    const CLastParameter barrier(ParamId::PresserFootWidthBarrier);
    if (barrier.getDoubleVector() != nullptr) {
        QEL_TRACE(CCV::traceChannel(), TCSI::Level::Info, TCSI::Category::Master,
                  "NeedleBarBarrier taken over from PresserFootWidthBarrier");
        announce(ParamId::NeedleBarBarrier, barrier.getDoubleVector());
    } else {
        announce(ParamId::NeedleBarBarrier, nullptr);
    }
}

// Null sends the parameter without a value, which differs from an empty list: no needle gives
// null, a needle that does not fit gives an empty bar range.
void CCCVSewingToolHandler::announce(std::int32_t id, const std::vector<double>* ranges)
{
    PARI::CVariant* value = ranges != nullptr ? new PARI::CVariant(*ranges) : nullptr;
    const MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, value));
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(parameter);
}

void CCCVSewingToolHandler::reportAdequate(bool fulfilled)
{
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(kAdequateSewingTool, fulfilled, false);
}

}  // namespace CCV
