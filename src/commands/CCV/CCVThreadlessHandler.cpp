/*
 * Reduces the mounted tools, two embroidery settings and the run mode to one boolean request for
 * ThreadlessStitching. Both receive methods ask isThreadNeeded(), which reads the last announced
 * values and not the message. A parameter change sends the result either way, while a mode message
 * first compares its mode group with the remembered one.
 */
#include "commands/CCV/CCVThreadlessHandler.h"

#include "commands/CCV/CLastParameter.h"
#include "commands/CCV/ConditionParameters.h"

namespace CCV {

namespace {

constexpr std::int32_t kThreadlessParams[] = {ParamId::StitchPlateName, ParamId::NeedleName, ParamId::UseCuttingTool,
                                     ParamId::LayerMode};

}  // namespace

CCVThreadlessHandler::CCVThreadlessHandler()
{
    for (const std::int32_t id : kThreadlessParams) PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
}

bool CCVThreadlessHandler::isThreadNeeded() const
{
    // Tested before the run mode, so a punch plate or needle rules out thread in every mode.
    if (CLastParameter(ParamId::StitchPlateName).isText(kPunchToolName)) return false;
    if (CLastParameter(ParamId::NeedleName).isText(kPunchToolName)) return false;
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    if (runMode != kRunModeEmbroidery) return true;
    std::int32_t value = 0;
    if (CLastParameter(ParamId::UseCuttingTool).getLong(value) && value > 0) return false;
    // Layer mode 5 or 21 needs no thread; 0, 10, 20 or a missing value falls through to true.
    if (CLastParameter(ParamId::LayerMode).getLong(value) && ((value >= 1 && value <= 9) || value == 21)) return false;
    return true;
}

void CCVThreadlessHandler::receive(const PARI::CMsgPARParameterChanged&)
{
    sendBool(ParamId::ThreadlessStitching, !isThreadNeeded());
}

void CCVThreadlessHandler::receive(const MACI::CMsgMACSystemModeChanged& message)
{
    std::int32_t group = kNoModeGroup;
    if (message.getRunMode() == kRunModeSewing || message.getRunMode() == kRunModeStitchRegulator) {
        group = 0;
    } else if (message.getRunMode() == kRunModeEmbroidery) {
        group = 1;
    } else {
        // Leaves m_lastModeGroup alone, so Embroidery, another mode, then Embroidery again counts
        // as the same group.
        return;
    }
    const bool threadNeeded = isThreadNeeded();
    // With a punch needle, Sewing to Embroidery (0 to 1) sends nothing, but Sewing to stitch
    // regulator (0 to 0) sends true.
    if (m_lastModeGroup != group) {
        if (threadNeeded) sendBool(ParamId::ThreadlessStitching, false);
    } else if (!threadNeeded) {
        sendBool(ParamId::ThreadlessStitching, true);
    }
    m_lastModeGroup = group;
}

}  // namespace CCV
