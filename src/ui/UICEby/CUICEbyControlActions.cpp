// The embroidery control's stitch-out and hoop actions: stitching reports, skipping, stop
// layers, preparing and finishing a stitch-out, the resume point in the EEPROM and every
// positioning of the hoop.
#include "framework/OXF/OMEvent.h"
#include "framework/TCSI/Assertion.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/UEPI/StitchIterators.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "parameters/PARI/LastParameterNumber.h"
#include "persistence/SDDI/IEepromDevice.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyCombinedDesignModels.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICEby/CUICEbyControlModels.h"
#include "ui/UICEby/CUICEbyEndlessEby.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/StopReasons.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UICEby/UICEbyEvents.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICEby {

namespace {

// Slot 14 under the EEPROM lock; false without a device or when the read fails.
bool readResumeSlot(std::int32_t& value)
{
    SDDI::IEepromDevice* device = SDDI::IEepromDevice::getInstance();
    if (device == nullptr) return false;
    return device->read(CUICEbyControl::kResumeSlot, value);
}

}  // namespace

void CUICEbyControl::sendRunningAllowed(bool allowed)
{
    EBYI::CMsgEBYRunningIsAllowed::CMsgEBYRunningIsAllowedSender::send(allowed);
}

void CUICEbyControl::traceSavingTimedOut()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Saving an Ebmroidery-Design timed out!");
}

// Module reports ----------------------------------------------------------------------------

void CUICEbyControl::receive(const EBYI::CMsgEBYStitchingStopped& message)
{
    const std::int32_t reason = message.getStopReason();
    bool lastLayer = false;
    if (reason == 0 || reason == 1) {
        CUICEbyCombinedDesign::CModelStopLayerSelector* selector = m_design == nullptr ? nullptr : m_design->getModelStopLayerSelector();
        lastLayer = selector != nullptr && selector->getValue() == selector->getMax();
    }
    const bool laterInHoop = reason == 5 && m_design != nullptr && m_design->findStartStitch(m_currentStitchIndex + 1, true) >= 0;
    const SStopReaction reaction = stopReactionOf(reason, lastLayer, laterInHoop);
    switch (reaction.outcome) {
    case EStopOutcome::kEvent: postPlain(reaction.eventId); break;
    case EStopOutcome::kAskUser: askAfterStopReasonSix(); break;
    case EStopOutcome::kNone: break;
    }
}

void CUICEbyControl::askAfterStopReasonSix()
{
    std::int32_t answer = UICUtil::IUIWinMsgBox::kNotConfirmed;
    {
        MACI::CMsgMACLockSystemMode::CLockSystemMode lock;
        // Without a box to ask, the stop counts as a thread breakage.
        if (UICUtil::IUIWinMsgBox::IFactory::getInstance() != nullptr) answer = UICUtil::IUIWinMsgBox::execute(2, "htm://m2.htm", nullptr, nullptr);
    }
    if (answer == UICUtil::IUIWinMsgBox::kConfirmed) {
        EBYI::CMsgEBYMoveToDefinedPosition::CMsgEBYMoveToDefinedPositionSender::send(std::int32_t{4});
        postPlain(kevUICEbyStitchingStoppedByUser);
    } else {
        postPlain(kevUICEbyThreadBreakage);
    }
}

void CUICEbyControl::onStitchingStatus(const evUICEbyStitchingStatus& status)
{
    if (m_hoopMovePending) setSkipCount(m_skipCount + status.stitchIndex - m_currentStitchIndex);
    setCurrentStitchIndex(status.stitchIndex);
    m_design->setCurrentStitch(m_currentStitchIndex);
    setTotalRemainingMinutes(status.totalTime);
    setLayerRemainingMinutes(status.layerTime);
}

// Skipping ----------------------------------------------------------------------------------

void CUICEbyControl::skipStitchesBy(std::int32_t delta)
{
    if (m_hoopMovePending || delta == 0) return;
    std::int32_t target = m_currentStitchIndex + delta;
    if (target < 0) target = 0;
    const std::int32_t start = m_design->findStartStitch(target, delta >= 0);
    if (start < 0) return;
    m_hoopMovePending = true;
    std::int32_t x = 0, y = 0;
    m_design->getStitchPosition(start, x, y);
    EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender::send(x, y, start);
}

void CUICEbyControl::undoSkip()
{
    if (m_hoopMovePending || m_skipCount == 0) return;
    const std::int32_t back = m_currentStitchIndex - m_skipCount;
    setSkipCount(0);
    const std::int32_t start = m_design->findStartStitch(back, true);
    if (start < 0) return;
    std::int32_t x = 0, y = 0;
    m_design->getStitchPosition(start, x, y);
    EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender::send(x, y, start);
}

void CUICEbyControl::selectStopLayer(std::int32_t previousLayer, std::int32_t newLayer)
{
    std::int32_t s = m_design->findStartStitch(m_design->getCurrentStitch(), true);
    std::int32_t layer = m_design->getCurrentStopLayerIndex();
    CUICEbyCombinedDesign::CModelStopLayerSelector* selector = m_design->getModelStopLayerSelector();
    const std::int32_t lowest = selector == nullptr ? 0 : static_cast<std::int32_t>(selector->getMin());
    const std::int32_t highest = selector == nullptr ? m_design->getStopLayerCount() - 1 : static_cast<std::int32_t>(selector->getMax());
    while (m_design->getStopLayerOfStitch(s) != layer) {
        layer += newLayer < previousLayer ? -1 : 1;
        if (layer < lowest || layer > highest) {
            s = m_design->findStartStitch(0, true);
            break;
        }
        s = m_design->findStartStitch(m_design->getFirstStitchOfStopLayer(layer), true);
    }
    if (s < 0) s = m_design->findStartStitch(0, true);
    if (s >= 0) {
        m_design->setCurrentStitch(s);
        setCurrentStitchIndex(s);
        std::int32_t x = 0, y = 0;
        m_design->getCurrentPosition(x, y);
        EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender::send(x, y, s);
    }
    setSkipCount(0);
}

// Preparing and finishing -------------------------------------------------------------------

std::int32_t CUICEbyControl::bastingSetting() const
{
    return !m_bastingModel.isNull() ? static_cast<std::int32_t>(m_bastingModel->getValue()) : 0;
}

void CUICEbyControl::prepareStitching()
{
    m_design->writeResumeSnapshot();
    if (!m_resequenceModel.isNull()) {
        m_resequenceModel->setDefault(0.0F);
        if (m_resequenceModel->getValue() > 0.0F) m_design->combineAllDesigns();
    }
    if (m_design->isOperationAllowed(kResequenceOperation)) {
        if (PARI::CMsgPARParameterChanged::getLastParameter(kMonochromeStitchingParameter).isNull()) {
            CMsgPARChangeParameterSender::sendBool(kMonochromeStitchingParameter, false);
        }
    } else {
        CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kMonochromeStitchingParameter)));
    }
    if (bastingSetting() > 0) m_design->addBastingStitches(bastingSetting() == 2);
    setCurrentStitchIndex(0);
    setTotalRemainingMinutes(0);
    setLayerRemainingMinutes(0);
    setSkipCount(0);
    m_design->setCurrentStitch(0);
    std::int32_t start = 0;
    m_resumeStitch = -1;
    {
        SDDI::IEepromDevice::CAcquire lock;
        std::int32_t stored = -1;
        if (readResumeSlot(stored)) m_resumeStitch = stored;
    }
    if (m_resumeStitch >= 0) {
        start = m_resumeStitch;
        setSkipCount(start);
    }
    m_endless->selectReferenceLinkPoint(0);
    m_design->selectDesign(-1);
    m_design->setCurrentStitch(start);
    m_design->setStopLayerMode(true);
    setDrawerMode(1);
    if (m_design->sendStitchData(start)) {
        refreshStitchModels();
        sendRunningAllowed(true);
    } else {
        postPlain(kevUICEbyEditDesign);
    }
}

void CUICEbyControl::finishStitching()
{
    sendRunningAllowed(false);
    EBYI::CMsgEBYStitchData::CMsgEBYStitchDataSender::send(MMU::CRcPtr<EBYI::CEBYStitches>());
    // Kept in memory only: the slot is not written here.
    m_resumeStitch = m_currentStitchIndex;
    std::int32_t from = m_design->getCurrentStitch();
    if (from < 0) from = 0;
    m_design->readResumeSnapshot();
    m_design->removeBastingStitches();
    m_design->selectDesign(-1);
    m_design->setStopLayerMode(false);
    std::int32_t s = m_design->findStartStitch(from, true);
    if (s < 0) s = m_design->findStartStitch(0, true);
    m_design->setCurrentStitch(s);
    setDrawerMode(0);
}

// Basting stitches and resequencing ---------------------------------------------------------

bool CUICEbyControl::isSetupRunMode()
{
    std::int32_t runMode = MACI::CMsgMACSystemModeChanged::kNoRunMode;
    std::int32_t subMode = MACI::CMsgMACSystemModeChanged::kNoSubMode;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    return runMode == kSetupRunMode;
}

void CUICEbyControl::afterStitchesChanged()
{
    m_design->setCurrentStitch(0);
    m_design->setStopLayerMode(true);
    forgetResumePoint();
    setSkipCount(0);
    if (m_design->sendStitchData(0)) refreshStitchModels();
}

void CUICEbyControl::addBastingAction(bool aroundHoop)
{
    if (isSetupRunMode()) return;
    setCurrentStitchIndex(0);
    setTotalRemainingMinutes(0);
    setLayerRemainingMinutes(0);
    m_design->addBastingStitches(aroundHoop);
    m_design->selectDesign(-1);
    afterStitchesChanged();
}

void CUICEbyControl::removeBastingAction()
{
    setCurrentStitchIndex(0);
    setTotalRemainingMinutes(0);
    setLayerRemainingMinutes(0);
    m_design->removeBastingStitches();
    m_design->selectDesign(-1);
    afterStitchesChanged();
}

void CUICEbyControl::resequenceAction(bool on)
{
    setCurrentStitchIndex(0);
    setTotalRemainingMinutes(0);
    setLayerRemainingMinutes(0);
    if (on) {
        m_design->removeBastingStitches();
        m_design->combineAllDesigns();
    } else {
        m_design->readResumeSnapshot();
    }
    m_endless->selectReferenceLinkPoint(0);
    if (bastingSetting() > 0) m_design->addBastingStitches(bastingSetting() == 2);
    afterStitchesChanged();
}

bool CUICEbyControl::readResumePoint()
{
    m_resumeStitch = -1;
    std::int32_t stored = -1;
    bool valid = false;
    {
        SDDI::IEepromDevice::CAcquire lock;
        valid = readResumeSlot(stored) && stored >= 0;
    }
    if (valid) valid = m_design->readResumeSnapshot() != -1;
    m_resumeStitch = valid ? stored : -1;
    return valid;
}

void CUICEbyControl::forgetResumePoint()
{
    if (m_resumeStitch < 0) return;
    m_resumeStitch = -1;
    SDDI::IEepromDevice::CAcquire lock;
    std::int32_t stored = -1;
    if (readResumeSlot(stored) && stored >= 0) SDDI::IEepromDevice::getInstance()->write(kResumeSlot, -1);
}

void CUICEbyControl::enterDesignFinished()
{
    sendRunningAllowed(false);
    updateMode(15);
    setDrawerMode(0);
    setCurrentStitchIndex(0);
    setTotalRemainingMinutes(0);
    setLayerRemainingMinutes(0);
    m_design->selectDesign(-1);
    m_design->setStopLayerMode(false);
    m_design->setCurrentStitch(0);
    m_hoop->moveToParkPosition();
}

// The hoop ----------------------------------------------------------------------------------

void CUICEbyControl::moveHoopWhileStopped()
{
    std::int32_t x = 0, y = 0;
    m_design->getCurrentPosition(x, y);
    const std::int32_t current = m_design->getCurrentStitch();
    if (m_hoop->isInsideHoop(x, y)) {
        EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender::send(x, y, current);
        return;
    }
    std::int32_t s = m_design->findStartStitch(current, true);
    if (s < 0) s = m_design->findStartStitch(0, true);
    if (s < 0) return;
    m_design->getStitchPosition(s, x, y);
    EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender::send(x, y, s);
}

void CUICEbyControl::nextStitchOutOfHoop()
{
    const std::int32_t s = m_design->findStartStitch(m_design->getCurrentStitch() + 1, true);
    if (s < 0) {
        postPlain(kevUICEbyEditDesign);
        return;
    }
    m_design->setCurrentStitch(s);
    setCurrentStitchIndex(s);
    std::int32_t x = 0, y = 0;
    m_design->getCurrentPosition(x, y);
    EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender::send(x, y, s);
    sendRunningAllowed(true);
}

void CUICEbyControl::moveHoopToDesign()
{
    bool move = true;
    if (isIn(kEditDesign)) move = PARI::lastParameterLong(kMoveHoopWhileEditingParameter).value_or(1) != 0;
    std::int32_t x = 0, y = 0;
    m_design->getCurrentPosition(x, y);
    if (move) {
        m_hoop->moveTo(x, y);
    } else {
        m_hoop->setPosition(x, y);
    }
}

void CUICEbyControl::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter>& parameter = message.getParameter();
    if (parameter.isNull() || parameter->getId() != kMoveHoopWhileEditingParameter || !isIn(kEditDesign)) return;
    const std::optional<std::int32_t> move = PARI::lastParameterLong(kMoveHoopWhileEditingParameter);
    if (!move) return;
    if (*move != 0) {
        moveHoopToDesign();
    } else {
        m_hoop->moveToParkPosition();
    }
}

void CUICEbyControl::enterThreadingPosition()
{
    sendRunningAllowed(false);
    updateMode(19);
    setDrawerMode(0);
    m_hoop->savePosition();
    std::int32_t w = 0, h = 0, x = 0, y = 0;
    m_hoop->getHoopSize(w, h);
    m_hoop->getPosition(x, y);
    m_hoop->moveTo(w / 2, y);
}

void CUICEbyControl::leaveThreadingPosition()
{
    m_hoop->returnToSavedPosition(true);
    sendRunningAllowed(true);
}

void CUICEbyControl::fitCheck()
{
    if (m_design->isFittingInHoop()) {
        postPlain(kevUICEbyOK);
        return;
    }
    updateMode(20);
    m_design->selectDesign(-1);
    m_design->setStopLayerMode(false);
    setDrawerMode(0);
}

void CUICEbyControl::startRecalculation()
{
    if (m_design->getEngineState() == 0 || m_progressModel.isNull()) {
        if (!m_progressModel.isNull()) m_progressModel->setJob(nullptr);
        postPlain(kevUICEbyOK);
        return;
    }
    updateMode(21);
    m_progressModel->setJob(m_design->setEngineData(m_progressModel.get()));
}

void CUICEbyControl::cancelRecalculation()
{
    if (!m_progressModel.isNull()) m_progressModel->cancelJob();
}

void CUICEbyControl::enterDesignPositions()
{
    m_design->setStopLayerMode(false);
    const CUICEbyExtent e = m_design->getDesignExtent(m_design->getSelectedDesign());
    m_hoop->moveTo(e.left, e.maxY);
    setDrawerMode(0);
    updateMode(12);
}

void CUICEbyControl::moveHoopToCorner(std::int16_t corner)
{
    const CUICEbyExtent e = m_design->getDesignExtent(m_design->getSelectedDesign());
    switch (corner) {
    case kevUICEbyCheckDesignTopLeft: m_hoop->moveTo(e.left, e.maxY); break;
    case kevUICEbyCheckDesignTopRight: m_hoop->moveTo(e.right, e.maxY); break;
    case kevUICEbyCheckDesignBottomLeft: m_hoop->moveTo(e.left, e.minY); break;
    case kevUICEbyCheckDesignBottomRight: m_hoop->moveTo(e.right, e.minY); break;
    default: m_hoop->moveTo((e.left + e.right) / 2, (e.maxY + e.minY) / 2); break;
    }
}

void CUICEbyControl::moveToNearestOutlinePoint()
{
    const CUICEbyExtent e = m_design->getDesignExtent(m_design->getSelectedDesign());
    std::int32_t hx = 0, hy = 0;
    m_hoop->getPosition(hx, hy);
    const std::int32_t candidates[5][2] = {
        {e.left, e.maxY}, {e.right, e.maxY}, {e.left, e.minY}, {e.right, e.minY}, {(e.left + e.right) / 2, (e.maxY + e.minY) / 2}};
    const auto distance = [&](const std::int32_t* p) {
        const std::int64_t dx = p[0] - hx;
        const std::int64_t dy = p[1] - hy;
        return dx * dx + dy * dy;
    };
    int chosen = 0;
    std::int64_t best = distance(candidates[0]);
    if (best > 999999) best = 1000000;
    for (int i = 1; i < 5; ++i) {
        const std::int64_t d = distance(candidates[i]);
        if (d < best) {
            best = d;
            chosen = i;
        }
    }
    m_hoop->moveTo(candidates[chosen][0], candidates[chosen][1]);
}

void CUICEbyControl::enterReferenceStart()
{
    updateMode(26);
    std::int32_t ex = 0, ey = 0, sx = 0, sy = 0;
    m_design->getEndPosition(ex, ey);
    m_design->getStartPosition(sx, sy);
    if (2 * sy - ey <= 0) {
        evUICEbyDesignChanged::post(*this);
    } else {
        m_design->applyTransformation(3, static_cast<float>(sy - ey), 0.0F);
    }
    m_design->selectDesign(-1);
    m_design->setStopLayerMode(false);
}

void CUICEbyControl::leaveReferenceStart()
{
    setCurrentStitchIndex(0);
    setTotalRemainingMinutes(0);
    setLayerRemainingMinutes(0);
    m_design->selectDesign(-1);
    m_design->setStopLayerMode(true);
    m_design->setCurrentStopLayer(0);
    m_design->setCurrentStitch(0);
    post(new evUICEbyStopLayerSelected(0, 0));
}

}  // namespace UICEby
