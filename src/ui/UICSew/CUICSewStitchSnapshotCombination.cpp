/*
 * Holds the patterns of a stitch combination as a list of pattern snapshots with one selected
 * index, and shows them to widgets through small value models that read their values from the
 * combination. Stitch messages fill the list, after which the start points are chained so that
 * each pattern begins where the one before ends. Parameter messages change the selected pattern,
 * segment, repetition and stitch and notify the models. A touch goes back through the widget's
 * mapping to a pattern, and setValue then notifies the models and sends the index out. Drawing
 * first places the mapping, then lets the patterns draw themselves, once or as shifted copies.
 */
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "platform/peg/PegTypes.h"
#include "ui/UICI/IUIReactiveChart.h"
#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"
#include "ui/UICSew/CUICSewStitchView.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSew {

namespace {

using CPoint = CUICSewStitchSnapshotPattern::CStitchPoint;

// A float model value as an index: truncated, and kept inside the 32-bit range.
std::int32_t toIndex(float value)
{
    // NaN has no integer value and casting it is undefined; -1 stands for no pattern.
    if (std::isnan(value)) return -1;
    // 2147483520 is the largest float below 2^31. Anything at or above it is pinned before the
    // cast, which is undefined outside the 32-bit range. Inside the range 2.9 gives 2 and -0.5
    // gives 0.
    if (value >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483520.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Patterns of these types keep their place in the list but are not counted by the real position,
// and a touch finds them only on a widget with the selection bar.
bool isApartType(std::int32_t type)
{
    return type == 31 || type == 32 || type == 35 || type == 44;
}

// A square widget counts as landscape, since only a greater height makes it portrait.
bool isPortrait(const UIF::CUIFWidget* widget)
{
    return widget->mReal.Height() > widget->mReal.Width();
}

}  // namespace

// Pattern position

CUICSewStitchSnapshotCombination::CModelPatternPosition::CModelPatternPosition(CUICSewStitchSnapshotCombination* combination)
    : m_combination(combination)
{
    QEL_ASSERT(combination != nullptr);
}

float CUICSewStitchSnapshotCombination::CModelPatternPosition::getMax()
{
    return m_combination->getMax();
}

// With a maximum of 0 or more the range starts at -1, the place before the first pattern. With a
// negative maximum the minimum is 0, so the range is empty.
float CUICSewStitchSnapshotCombination::CModelPatternPosition::getMin()
{
    return m_combination->getMax() >= 0.0f ? -1.0f : 0.0f;
}

// The place before the first pattern is no index of its own: the index stays 0 and the flag turns
// the answer into -1. With another index the flag has no effect.
float CUICSewStitchSnapshotCombination::CModelPatternPosition::getValue()
{
    if (m_combination->m_currentIndex == 0 && m_combination->m_positionBeforeFirst) return -1.0f;
    return float(m_combination->m_currentIndex);
}

void CUICSewStitchSnapshotCombination::CModelPatternPosition::setValue(float value)
{
    if (value < 0.0f) {
        // The index goes first, because a setValue that changes it clears the flag; set the other
        // way round, the flag would be lost.
        m_combination->setValue(0.0f);
        m_combination->setPositionBeforeFirst(true);
    } else {
        // Going from -1 to 0 leaves the index at 0, so setValue returns early. Clearing the flag
        // is then the step that notifies the models.
        m_combination->setPositionBeforeFirst(false);
        m_combination->setValue(value);
    }
}

// Real position

CUICSewStitchSnapshotCombination::CModelRealPatternPosition::CModelRealPatternPosition(
    CUICSewStitchSnapshotCombination* combination)
    : m_combination(combination)
{
    QEL_ASSERT(combination != nullptr);
}

float CUICSewStitchSnapshotCombination::CModelRealPatternPosition::getMax()
{
    // Counts the patterns outside the apart types; without one the result is -1.
    std::int32_t real = 0;
    for (const auto& pattern : m_combination->m_patterns) real += isApartType(pattern->getPatternType()) ? 0 : 1;
    return float(real - 1);
}

// Counts the real patterns up to and including the selected one, less one. For real, apart, real,
// index 2 gives 1; index 1 gives 0, so an apart pattern shows the value of the real one before it.
// An index of -1 is treated as 0.
float CUICSewStitchSnapshotCombination::CModelRealPatternPosition::getValue()
{
    const std::int32_t last = std::max(0, m_combination->m_currentIndex);
    std::int32_t real = 0, position = 0;
    for (const auto& pattern : m_combination->m_patterns) {
        if (position++ > last) break;
        real += isApartType(pattern->getPatternType()) ? 0 : 1;
    }
    return float(real - 1);
}

void CUICSewStitchSnapshotCombination::CModelRealPatternPosition::setValue(float value)
{
    if (value < 0.0f) {
        m_combination->setValue(0.0f);
        return;
    }
    // Counts down at each real pattern and stops when n falls below 0. For real, apart, real and
    // the value 1, n is 0 after the first, stays 0 at the apart one and becomes -1 at the third,
    // so position 2 is selected.
    std::int32_t n = toIndex(value);
    std::int32_t position = 0;
    for (const auto& pattern : m_combination->m_patterns) {
        if (!isApartType(pattern->getPatternType())) --n;
        if (n < 0) {
            m_combination->setValue(float(position));
            return;
        }
        ++position;
    }
    // A value past the last real pattern selects the last place in the list; an empty list gives
    // -1.
    m_combination->setValue(float(position - 1));
}

// Selected pattern

CUICSewStitchSnapshotCombination::CModelSelectedPattern::CModelSelectedPattern(CUICSewStitchSnapshotCombination* combination)
    : m_combination(combination), m_textModel(new CModelSelectedPatternSimpleText(this))
{
    QEL_ASSERT(combination != nullptr);
}

CUICSewStitchSnapshotCombination::CModelSelectedPattern::~CModelSelectedPattern() = default;

// Looked up anew on each call, so the model keeps no pointer to a pattern that may have left the
// list. Null when no pattern carries the current index; the callers below test for that.
CUICSewStitchSnapshotPattern* CUICSewStitchSnapshotCombination::CModelSelectedPattern::selected() const
{
    return m_combination->patternSnapshotAt(m_combination->m_currentIndex);
}

UIF::IUIFBitmapProvider* CUICSewStitchSnapshotCombination::CModelSelectedPattern::getBitmapProvider()
{
    CUICSewStitchSnapshotPattern* pattern = selected();
    return pattern ? pattern->getBitmapProvider() : nullptr;
}

UIF::IUIFTextProvider* CUICSewStitchSnapshotCombination::CModelSelectedPattern::getValueTextProvider()
{
    CUICSewStitchSnapshotPattern* pattern = selected();
    return pattern ? pattern->getValueTextProvider() : nullptr;
}

// Without a selected pattern the maximum is -1 and the minimum 0, which makes an empty range.
float CUICSewStitchSnapshotCombination::CModelSelectedPattern::getMax()
{
    CUICSewStitchSnapshotPattern* pattern = selected();
    return pattern ? pattern->getMax() : -1.0f;
}

float CUICSewStitchSnapshotCombination::CModelSelectedPattern::getMin()
{
    CUICSewStitchSnapshotPattern* pattern = selected();
    return pattern ? pattern->getMin() : 0.0f;
}

UIF::CUIFPresentationModel* CUICSewStitchSnapshotCombination::CModelSelectedPattern::getItemModel(float value)
{
    CUICSewStitchSnapshotPattern* pattern = selected();
    return pattern ? pattern->getItemModel(value) : nullptr;
}

float CUICSewStitchSnapshotCombination::CModelSelectedPattern::getValue()
{
    CUICSewStitchSnapshotPattern* pattern = selected();
    return pattern ? pattern->getValue() : -1.0f;
}

void CUICSewStitchSnapshotCombination::CModelSelectedPattern::setValue(float value)
{
    if (CUICSewStitchSnapshotPattern* pattern = selected()) pattern->setValue(value);
}

UIF::IUIFTextProvider* CUICSewStitchSnapshotCombination::CModelSelectedPattern::CModelSelectedPatternSimpleText::getValueTextProvider()
{
    // Value and maximum count from 0 and the text from 1: value 2 with maximum 4 reads "3/5".
    // "0/0" marks that no pattern is selected.
    if (m_owner->selected() == nullptr) {
        std::snprintf(m_text, sizeof m_text, "0/0");
    } else {
        std::snprintf(m_text, sizeof m_text, "%d/%d", toIndex(m_owner->getValue() + 1.0f), toIndex(m_owner->getMax() + 1.0f));
    }
    // The member holds the provider whose plain pointer is returned; the next call puts a new one
    // in its place.
    m_provider = new UIF::CUIFSimpleTextProvider(m_text, false);
    return m_provider.get();
}

UIF::IUIFTextProvider* CUICSewStitchSnapshotCombination::CUICSewStitchSnapshotSimpleText::getValueTextProvider()
{
    // The index counts from 0, so no selection (-1) reads as 0: "0/3" with three patterns.
    std::snprintf(m_text, sizeof m_text, "%d/%d", m_combination->m_currentIndex + 1, m_combination->getPatternCount());
    m_provider = new UIF::CUIFSimpleTextProvider(m_text, false);
    return m_provider.get();
}

// All patterns selected

CUICSewStitchSnapshotCombination::CModelAllPatternsSelected::CModelAllPatternsSelected()
{
    // Follows the combination mode, so that receive can drop the flag when the mode is switched
    // off.
    subscribe(kCombinationModePar, true);
}

void CUICSewStitchSnapshotCombination::CModelAllPatternsSelected::setValue(float value)
{
    const bool all = value > 0.0f;
    // An unchanged flag notifies nobody, so setValue on the combination may pass 0 on each
    // selection without causing a redraw here.
    if (all == m_allSelected) return;
    m_allSelected = all;
    notifyAll();
}

void CUICSewStitchSnapshotCombination::CModelAllPatternsSelected::receive(const PARI::CMsgPARParameterChanged& message)
{
    const PARI::CParameter* parameter = message.getParameter().get();
    const PARI::CVariant* value = parameter ? parameter->getValue(PARI::CParameter::Temp, true) : nullptr;
    // Only a scalar that reads as false goes on. A missing value or a true one leaves the flag as
    // it is.
    if (value == nullptr || !value->isScalar() || value->getBool()) return;
    m_allSelected = false;
    notifyAll();
}

// Actions

CUICSewStitchSnapshotCombination::CActionSelectPattern::CActionSelectPattern(CUICSewStitchSnapshotCombination* combination)
    : m_combination(combination)
{
    QEL_ASSERT(combination != nullptr);
}

void CUICSewStitchSnapshotCombination::CActionSelectPattern::onPosition(PegThing* widget, std::int32_t x, std::int32_t y)
{
    // The mapping and the style bits come from the widget, so a touch on a thing of another class
    // is ignored.
    if (auto* w = dynamic_cast<UIF::CUIFWidget*>(widget)) m_combination->selectPatternAt(w, x, y);
}

CUICSewStitchSnapshotCombination::CActionMovePattern::CActionMovePattern(CUICSewStitchSnapshotCombination* combination)
    : m_combination(combination)
{
    QEL_ASSERT(combination != nullptr);
}

void CUICSewStitchSnapshotCombination::CActionMovePattern::onPosition(PegThing* widget, std::int32_t x, std::int32_t y)
{
    if (auto* w = dynamic_cast<UIF::CUIFWidget*>(widget)) m_combination->movePattern(w, x, y);
}

CUICSewStitchSnapshotCombination::CActionKeepRecentBalancedSegments::CActionKeepRecentBalancedSegments(
    CUICSewStitchSnapshotCombination* combination, bool keep)
    : m_combination(combination), m_keep(keep)
{
    QEL_ASSERT(combination != nullptr);
}

void CUICSewStitchSnapshotCombination::CActionKeepRecentBalancedSegments::execute(float)
{
    // The value of the call is ignored; whether segments are kept was fixed when the action was
    // made.
    m_combination->refreshAfterDriveStop(m_keep);
}

// Life

// The last reference may go in any state, and the end is taken only in uninitialized: an end
// that comes in another state waits for it.
const UICI::CUIReactiveRows& CUICSewStitchSnapshotCombination::chartRows()
{
    // Built on the first call and shared by the instances. It takes the base's rows and gives
    // uninitialized an entry action, which carries out an end that had to wait.
    static const UICI::CUIReactiveRows rows(
        {}, IUIReactiveAndMsgHandler::chartRows().rows(),
        {
            // state         entry                                                                   exit
            {kUninitialized, UICI::rowAction(&CUICSewStitchSnapshotCombination::endIfRemembered), {}},
        });
    return rows;
}

CUICSewStitchSnapshotCombination::CUICSewStitchSnapshotCombination(OXF::OMThread* thread)
    : IUIReactiveAndMsgHandler(thread, chartRows().table())
{
    // Takes the width from the parameter values already delivered. A changed width calls
    // notifyChanged from here, before create has made the models, which is one reason that method
    // tests each model for null.
    updateStitchWidth();
}

CUICSewStitchSnapshotCombination::~CUICSewStitchSnapshotCombination()
{
    // Messages are cut off first, so none can arrive while the members are taken apart. The
    // patterns are then told to leave while the combination still exists.
    unsubscribeOnDestruction();
    releasePatterns();
    if (!m_modelAllPatternsSelected.isNull()) m_modelAllPatternsSelected->detach(this);
    // The views are told that this snapshot goes, so that none goes on using it.
    CUICSewStitchView::forgetSnapshot(this);
}

bool CUICSewStitchSnapshotCombination::create()
{
    // This reference belongs to the object's own life and is given back in terminateThing. The two
    // must stay paired: one without the other would leak the object or end it too early.
    UIF::CUIFValueModel::addRef();
    if (m_modelPatternPosition.isNull()) m_modelPatternPosition = new CModelPatternPosition(this);
    if (m_modelSelectedPattern.isNull()) m_modelSelectedPattern = new CModelSelectedPattern(this);
    if (m_modelSimpleText.isNull()) m_modelSimpleText = new CUICSewStitchSnapshotSimpleText(this);
    return true;
}

void CUICSewStitchSnapshotCombination::terminateThing()
{
    // Gives back the reference taken in create. It may be the last one, so nothing may touch the
    // object after this line.
    UIF::CUIFValueModel::release();
}

void CUICSewStitchSnapshotCombination::deleteSelf()
{
    // A terminate event outside uninitialized would be dropped and the object never end.
    if (isIn(kUninitialized)) {
        IUIReactive::terminateThing();
    } else {
        // Picked up by endIfRemembered when uninitialized is next entered.
        m_endPending = true;
    }
}

void CUICSewStitchSnapshotCombination::endIfRemembered()
{
    // Uninitialized can also be entered with no end waiting; then nothing happens here. The flag
    // is cleared before the event, so one request gives one terminate.
    if (!m_endPending) return;
    m_endPending = false;
    IUIReactive::terminateThing();
}

void CUICSewStitchSnapshotCombination::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    setAccepting(MSBI::kMsgSewStitchSnapShot, true);
    // The parameters that onParameterChanged has a case for. A new case there needs its id here
    // too, or no message for it arrives. The combination mode is missing because the all-patterns
    // model subscribes to it itself.
    for (const std::int32_t id : {kPatternIndexPar, kSegmentIndexPar, kPointerPar, kFootWidthRangePar, kMachineRangePar,
                                  kRepetitionPar, kMultiMovePar, kNeedleBarRangePar}) {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    }
    updateStitchWidth();
    // The token is let go last, once the subscriptions stand and the width is current.
    token = nullptr;
}

void CUICSewStitchSnapshotCombination::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    // Emptying the list also notifies the models, so widgets stop showing the old patterns.
    clear();
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribeAll(false);
    token = nullptr;
}

// Takes over the message: without a bus it is deleted here, otherwise it is handed to the bus and
// must not be used again. Callers pass a fresh one and keep no pointer.
void CUICSewStitchSnapshotCombination::postBusMessage(MSBI::IMsg* message)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager == nullptr ? nullptr : manager->getMsgBus();
    if (bus == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "CUICSewStitchSnapshotCombination: no message bus, dropped kind ", message->getKind());
        delete message;
        return;
    }
    bus->send(message);
}

// Stitch data

void CUICSewStitchSnapshotCombination::onMsgSewStitchSnapShot(const MSBI::CMsgSewStitchSnapShot& message)
{
    // The patterns already loaded stay as they are.
    if (message.getStitches().isNull()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::In,
                  "CUICSewStitchSnapshotCombination: stitch message without stitches ignored");
        return;
    }
    updateStitchData(message.getStitches(), message.isNewCombination());
}

void CUICSewStitchSnapshotCombination::releasePatterns()
{
    std::list<MMU::CRcPtr<CUICSewStitchSnapshotPattern>> gone;
    // The list is emptied before any pattern is told to leave, so code reached from
    // leaveCombination finds no patterns and cannot disturb the loop. The patterns themselves live
    // on in the local list until it is cleared.
    gone.swap(m_patterns);
    for (const auto& pattern : gone) pattern->leaveCombination();
    gone.clear();
}

void CUICSewStitchSnapshotCombination::updateStitchData(const MMU::CRcPtrConst<MSBI::CSewCombinationStitches>& stitches,
                                                        bool newCombination)
{
    if (stitches.isNull()) return;
    // A new combination drops all patterns first. Otherwise the data is merged: a known pattern is
    // reloaded in place and keeps its snapshot, an unknown one is appended.
    if (newCombination) {
        releasePatterns();
        // Walks over a copy, so an observer may register or unregister during the call. Observers
        // are told while the list is still empty; the patterns are loaded after this.
        for (ISewStitchSnapshotCB* observer : std::vector<ISewStitchSnapshotCB*>(getCallbacks())) observer->onNewStitchData(stitches);
    }
    stitches->getExtent(m_startPointX, m_startPointY);
    for (const MSBI::CSewPatternStitches* p = stitches->begin(); p != nullptr; p = stitches->nextPattern(p)) {
        const MMU::CRcPtrConst<MSBI::CSewPatternStitches> pattern(p);
        if (CUICSewStitchSnapshotPattern* known = patternSnapshotAt(p->getFirstValue())) {
            known->loadStitches(pattern);
        } else {
            m_patterns.emplace_back(new CUICSewStitchSnapshotPattern(this, pattern));
        }
    }
    // With nothing loaded there is no selection. Otherwise the index stays and is changed by
    // setValue or by the pattern index parameter.
    if (m_patterns.empty()) {
        m_currentIndex = -1;
        m_positionBeforeFirst = false;
    }
    // Needs the loaded stitches, since they decide where a pattern ends, and must come before the
    // notification, because widgets may read positions at once.
    chainOrigins();
    notifyChanged();
}

void CUICSewStitchSnapshotCombination::chainOrigins()
{
    std::int32_t x = m_startPointX, y = m_startPointY;
    // The end of one pattern is the start of the next: if the first ends at (0, 12000), the second
    // starts there. Each end is read after the start has been set, so the order of the two calls
    // matters.
    for (const auto& pattern : m_patterns) {
        pattern->setStartPoint(x, y);
        pattern->getEndPoint(x, y);
    }
}

void CUICSewStitchSnapshotCombination::notifyChanged()
{
    UIF::CUIFValueModel::notifyAll();
    // The loop runs over a copy of the list. A notified listener may change the patterns, and the
    // copied references keep each one alive until its turn.
    for (const auto& pattern : std::list<MMU::CRcPtr<CUICSewStitchSnapshotPattern>>(m_patterns)) pattern->notifyChanged();
    if (!m_modelPatternPosition.isNull()) m_modelPatternPosition->notifyAll();
    if (!m_modelRealPatternPosition.isNull()) m_modelRealPatternPosition->notifyAll();
    if (!m_modelSelectedPattern.isNull()) m_modelSelectedPattern->notifyAll();
    if (!m_modelSimpleText.isNull()) m_modelSimpleText->notifyAll();
}

// For a change of the selection: the patterns themselves are not notified, as their stitches stay
// the same. The callers notify the selected-pattern model separately.
void CUICSewStitchSnapshotCombination::notifyPositionModels()
{
    UIF::CUIFValueModel::notifyAll();
    // The counter text shows the selection too.
    if (!m_modelSimpleText.isNull()) m_modelSimpleText->notifyAll();
    if (!m_modelPatternPosition.isNull()) m_modelPatternPosition->notifyAll();
    if (!m_modelRealPatternPosition.isNull()) m_modelRealPatternPosition->notifyAll();
}

// For changes inside a pattern, such as segment, repetition or stitch. The index does not move, so
// the position models are left alone.
void CUICSewStitchSnapshotCombination::notifyValueAndSelected()
{
    UIF::CUIFValueModel::notifyAll();
    if (!m_modelSelectedPattern.isNull()) m_modelSelectedPattern->notifyAll();
}

// Parameters

void CUICSewStitchSnapshotCombination::receive(const PARI::CMsgPARParameterChanged& message)
{
    onParameterChanged(message.getParameter().get());
}

void CUICSewStitchSnapshotCombination::onParameterChanged(const PARI::CParameter* parameter)
{
    if (parameter == nullptr) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    const bool scalar = value != nullptr && value->isScalar();
    switch (parameter->getId()) {
    case kPatternIndexPar: {
        // A missing or non-scalar value means no pattern. The index is taken over and not sent out
        // again, unlike in setValue, so the two sides do not answer each other.
        const std::int32_t v = scalar ? std::int32_t(value->getLong()) : -1;
        // Also stops the echo of our own change: setValue stores the index before sending it, so
        // the same value coming back ends here.
        if (v == m_currentIndex) return;
        m_currentIndex = v;
        notifyPositionModels();
        if (!m_modelSelectedPattern.isNull()) m_modelSelectedPattern->notifyAll();
        return;
    }
    case kSegmentIndexPar:
        // Unlike the pattern index, a missing segment keeps the old one.
        if (!scalar || std::int32_t(value->getLong()) == m_currentSegment) return;
        m_currentSegment = std::int32_t(value->getLong());
        notifyValueAndSelected();
        return;
    case kRepetitionPar:
        if (!scalar || std::int32_t(value->getLong()) == m_currentRepetition) return;
        m_currentRepetition = std::int32_t(value->getLong());
        notifyValueAndSelected();
        return;
    case kPointerPar: {
        if (value == nullptr || !value->isLongVector()) return;
        const std::vector<std::int32_t>& entries = value->getLongVector();
        // The third entry is the stitch. The first two, pattern and segment, are read in
        // computeMapping; a shorter list is ignored.
        if (entries.size() < 3 || entries[2] == m_currentStitch) return;
        m_currentStitch = entries[2];
        notifyValueAndSelected();
        return;
    }
    case kMachineRangePar:
    case kFootWidthRangePar:
        if (value != nullptr) updateStitchWidth();
        return;
    case kNeedleBarRangePar:
    // The values are not read here; the change only asks the widgets to draw again.
    case kMultiMovePar:
        notifyValueAndSelected();
        return;
    default:
        return;
    }
}

void CUICSewStitchSnapshotCombination::updateStitchWidth()
{
    // The widths are in millimetres and start at 5.5, which stays when a range is missing or
    // incomplete. The result is in micrometres.
    float a = 5.5f;
    const MMU::CRcPtrConst<PARI::CParameter> machine = PARI::CMsgPARParameterChanged::getLastParameter(kMachineRangePar);
    // A range open at either end has no width, so the default stays.
    if (PARI::CParameter::hasValueConst(machine, PARI::CParameter::Temp, true) && !machine->hasNoMax() && !machine->hasNoMin()) {
        const PARI::CVariant* max = machine->getMax();
        const PARI::CVariant* min = machine->getMin();
        if (max != nullptr && min != nullptr && max->isScalar() && min->isScalar()) a = max->getFloat() - min->getFloat();
    }
    float b = 5.5f;
    if (const std::optional<std::vector<double>> foot = lastReals(kFootWidthRangePar); foot && !foot->empty()) {
        b = float(foot->back() - foot->front());
    }
    // A machine range of 1 mm or less is not used as a width.
    if (a <= 1.0f) a = 5.5f;
    // The narrower of the two ranges counts and is then raised to one of three steps. A machine
    // range from -4.5 to 4.5 gives 9.0 and a foot range from -3.5 to 3.5 gives 7.0; the smaller,
    // 7.0, gives 9000.
    const float m = std::min(a, b);
    const std::int32_t width = m <= 5.5f ? 5500 : m <= 9.0f ? 9000 : 11000;
    // setStitchWidth returns false for an unchanged width, which spares a full notification.
    if (setStitchWidth(width)) notifyChanged();
}

// Selection

void CUICSewStitchSnapshotCombination::setValue(float value)
{
    // No pattern is -1; nothing lower reaches the machine.
    std::int32_t v = std::max(-1, toIndex(value));
    if (v == m_currentIndex) return;
    const std::int32_t maximum = getPatternCount() - 1;
    // With no patterns the maximum is -1, so each request ends as no selection.
    if (v > maximum) v = maximum;
    m_positionBeforeFirst = false;
    // The index is stored before the models are notified, because they read it from here. The
    // parameter goes out last, when the widgets have been told.
    m_currentIndex = v;
    notifyPositionModels();
    // Choosing a single pattern ends the selection of all.
    if (!m_modelAllPatternsSelected.isNull()) m_modelAllPatternsSelected->setValue(0.0f);
    if (!m_modelSelectedPattern.isNull()) m_modelSelectedPattern->notifyAll();
    sendLong(kPatternIndexPar, m_currentIndex);
}

void CUICSewStitchSnapshotCombination::setPositionBeforeFirst(bool flag)
{
    if (flag == m_positionBeforeFirst) return;
    m_positionBeforeFirst = flag;
    // The index stays the same, but the position model's value changes between 0 and -1.
    notifyChanged();
}

CUICSewStitchSnapshotPattern* CUICSewStitchSnapshotCombination::patternSnapshotAt(std::int32_t patternIndex) const
{
    for (const auto& pattern : m_patterns) {
        // Pattern indices are compared as 16-bit numbers, in which -1 would turn into 65535; the
        // second test keeps negative indices from matching.
        if (std::uint16_t(patternIndex) == pattern->getPatternIndex() && patternIndex >= 0) return pattern.get();
    }
    return nullptr;
}

// Goes by the place in the list, while patternSnapshotAt goes by the index a pattern carries
// itself.
CUICSewStitchSnapshotPattern* CUICSewStitchSnapshotCombination::patternAtPosition(std::int32_t position) const
{
    if (position < 0) return nullptr;
    for (const auto& pattern : m_patterns) {
        if (position-- == 0) return pattern.get();
    }
    return nullptr;
}

UIF::CUIFPresentationModel* CUICSewStitchSnapshotCombination::getItemModel(float value)
{
    return patternSnapshotAt(toIndex(value));
}

bool CUICSewStitchSnapshotCombination::areAllPatternsSelected() const
{
    // The model is made on demand; while nobody has asked for it, nothing can have selected all.
    return !m_modelAllPatternsSelected.isNull() && m_modelAllPatternsSelected->getValue() > 0.0f;
}

CUICSewStitchSnapshotCombination::CModelRealPatternPosition* CUICSewStitchSnapshotCombination::getRealPatternPositionModel()
{
    // Made on the first request, unlike the models made in create, so each notifier has to test it
    // for null.
    if (m_modelRealPatternPosition.isNull()) m_modelRealPatternPosition = new CModelRealPatternPosition(this);
    return m_modelRealPatternPosition.get();
}

CUICSewStitchSnapshotCombination::CModelAllPatternsSelected* CUICSewStitchSnapshotCombination::getAllPatternsSelectedModel()
{
    if (m_modelAllPatternsSelected.isNull()) {
        m_modelAllPatternsSelected = new CModelAllPatternsSelected;
        // Paired with the detach in the destructor.
        m_modelAllPatternsSelected->attach(this);
    }
    return m_modelAllPatternsSelected.get();
}

// Removal

void CUICSewStitchSnapshotCombination::removePatternAt(std::int32_t index)
{
    const std::int32_t last = getPatternCount() - 1;
    // An index past the end changes nothing and sends nothing. A negative index means all
    // patterns.
    if (index >= 0 && index > last) return;
    if (index < 0 || getPatternCount() == 1) {
        clear();
    } else {
        // Keeps the selection on the same place after the list has closed up. With five patterns
        // and index 3, removing 1 gives index 2; removing 3 keeps 3, now the following pattern.
        // With the last one selected, the index steps back so that it stays inside the list.
        if (m_currentIndex >= 0 && (index < m_currentIndex || m_currentIndex == last)) --m_currentIndex;
        auto at = m_patterns.begin();
        std::advance(at, index);
        // This reference keeps the pattern alive past the erase, so it can be told to leave when
        // it is already off the list.
        MMU::CRcPtr<CUICSewStitchSnapshotPattern> gone = *at;
        m_patterns.erase(at);
        gone->leaveCombination();
        gone = nullptr;
        notifyPositionModels();
        if (!m_modelSelectedPattern.isNull()) m_modelSelectedPattern->notifyAll();
    }
    // Sent after both branches, with -1 for all. clear itself sends nothing, so emptying the list
    // on deinitialize posts no removal.
    postBusMessage(new MSBI::CMsgSewRemovePatternFromCombination(index < 0 ? -1 : index));
}

void CUICSewStitchSnapshotCombination::clear()
{
    if (m_currentIndex > 0) m_positionBeforeFirst = false;
    m_currentIndex = 0;
    releasePatterns();
    // Comes after the release, so the models already find an empty list.
    notifyChanged();
}

void CUICSewStitchSnapshotCombination::refreshAfterDriveStop(bool keep)
{
    for (const auto& pattern : m_patterns) pattern->keepRecentSegments(keep);
}

// Touch

void CUICSewStitchSnapshotCombination::mappingFor(UIF::CUIFWidget* widget, CStitchMapping& mapping)
{
    // A touch must be read with the same mapping the widget is drawn with: that of the view
    // registered under its style name, or else one computed for the widget.
    if (CUICSewStitchView* view = CUICSewStitchView::find(widget->getStyleName())) {
        mapping = view->getMapping();
    } else {
        computeMapping(widget, mapping);
    }
}

std::int32_t CUICSewStitchSnapshotCombination::findPatternAt(UIF::CUIFWidget* widget, std::int32_t x, std::int32_t y)
{
    if (widget == nullptr) return -1;
    CStitchMapping mapping;
    mappingFor(widget, mapping);
    // Turns the pixel into stitch coordinates in place; the comparisons below are in those units.
    mapping.toModel(x, y);
    const bool bar = widget->Style() & STYLE_SELECTION_BAR;
    std::int32_t position = 0;
    for (const auto& pattern : m_patterns) {
        // Without the selection bar an apart pattern cannot be hit, but it still counts as a
        // position.
        if (!isApartType(pattern->getPatternType()) || bar) {
            std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
            pattern->getExtent(minX, maxX, minY, maxY, false, true);
            // A pattern narrower than 200 units is widened by 200 on each side so that it can be
            // hit: a straight line at x 0 takes touches from -200 to 200.
            if (maxX - minX < 200) {
                minX -= 200;
                maxX += 200;
            }
            // The edges belong to the pattern, and where two overlap the earlier one in the list
            // wins. The result is the place in the list.
            if (minX <= x && x <= maxX && minY <= y && y <= maxY) return position;
        }
        ++position;
    }
    return -1;
}

void CUICSewStitchSnapshotCombination::selectPatternAt(UIF::CUIFWidget* widget, std::int32_t x, std::int32_t y)
{
    // Stored even when no pattern is hit, since movePattern measures its first step from here.
    m_lastTouchX = std::int16_t(x);
    m_lastTouchY = std::int16_t(y);
    const std::int32_t i = findPatternAt(widget, x, y);
    if (i >= 0) {
        setValue(float(i));
        m_hitPattern = true;
    } else {
        m_hitPattern = false;
    }
}

void CUICSewStitchSnapshotCombination::movePattern(UIF::CUIFWidget* widget, std::int32_t x, std::int32_t y)
{
    if (widget == nullptr) return;
    CStitchMapping mapping;
    mappingFor(widget, mapping);
    // Both points go through the same mapping, so their difference is a distance in stitch units
    // whatever the zoom or rotation of the widget.
    std::int32_t lastX = m_lastTouchX, lastY = m_lastTouchY, newX = x, newY = y;
    mapping.toModel(lastX, lastY);
    mapping.toModel(newX, newY);
    const std::int32_t dx = newX - lastX, dy = newY - lastY;
    // The parameter holds the whole offset, not a step, so the step is added to the last value:
    // 1200 and a step of -300 send 900. Without a last value it counts from 0.
    const auto send = [this](std::int32_t id, std::int32_t delta) {
        const std::optional<double> last = lastNumber(id);
        sendLong(id, delta + (last ? std::int32_t(*last) : 0));
    };
    if (dx != 0) send(kOffsetXPar, dx);
    if (dy != 0) send(kOffsetYPar, dy);
    // The new point becomes the start of the next step; otherwise the way already sent would be
    // added again.
    m_lastTouchX = std::int16_t(x);
    m_lastTouchY = std::int16_t(y);
}

void CUICSewStitchSnapshotCombination::scrollBy(std::int32_t dy)
{
    // Counted in pixels and added to the anchor in computeMapping, which sets it back to 0
    // whenever it chooses a new anchor.
    m_scrollOffset += dy;
    UIF::CUIFValueModel::notifyAll();
}

// Placement

void CUICSewStitchSnapshotCombination::computeMapping(UIF::CUIFWidget* widget, CStitchMapping& mapping)
{
    // The base sets up the whole mapping first. What follows only shifts it along the sewing
    // direction, and only for a sewing view.
    CUICSewStitchSnapshot::computeMapping(widget, mapping);
    const std::uint16_t style = widget->Style();
    if (!(style & STYLE_SEWING_VIEW)) return;
    const PegRect client = widget->mClient;
    const float s = widget->getStep();
    const bool portrait = isPortrait(widget);
    // A step of 0 or more is the distance in pixels from the client's top or left edge at which
    // the current stitch is to appear.
    if (s >= 0.0f) {
        std::int32_t p = m_currentIndex, k = m_currentStitch, g = m_currentSegment, r = m_currentRepetition;
        // The pointer's entries go before the stored members, but a negative entry leaves the
        // member's value in place.
        if (const std::optional<std::vector<std::int32_t>> pointer = lastLongs(kPointerPar); pointer && pointer->size() >= 3) {
            if ((*pointer)[0] >= 0) p = (*pointer)[0];
            if ((*pointer)[1] >= 0) g = (*pointer)[1];
            if ((*pointer)[2] >= 0) k = (*pointer)[2];
        }
        std::int32_t y = 0;
        if (CUICSewStitchSnapshotPattern* pattern = patternSnapshotAt(p)) {
            // The stored repetition may be higher than this segment has, and then no point would
            // match; it is limited to the segment's last one and to at least 0.
            r = std::min(r, std::max(0, pattern->getLastRepetition(g)));
            std::vector<CPoint> points;
            pattern->collectStitchPoints(0, true, points);
            std::int32_t n = 0;
            bool found = false;
            // Looks for the k-th point, counted from 0, among those of this segment and
            // repetition. A stitch of -1 takes the first of them.
            for (const CPoint& point : points) {
                if (point.element != g || point.repetition != r) continue;
                if (k == -1 || n == k) {
                    y = point.y;
                    found = true;
                    break;
                }
                ++n;
            }
            (void)found;
            // y is still 0 when no point matched. A y of 0 or less gives way to that of the first
            // point.
            if (y <= 0 && !points.empty()) y = points.front().y;
        }
        // In landscape the sewing direction runs along the screen's x, so the same value goes to
        // the other axis.
        if (portrait) {
            mapping.setSrcCenterY(y);
            mapping.setDstCenterY(client.wTop + std::int32_t(s));
        } else {
            mapping.setSrcCenterX(y);
            mapping.setDstCenterX(client.wLeft + std::int32_t(s));
        }
        return;
    }
    if (!portrait) {
        std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        getExtent(minX, maxX, minY, maxY, false, true);
        // Without a step, landscape puts the beginning of the whole extent at the left edge.
        mapping.setSrcCenterX(minY);
        mapping.setDstCenterX(client.wLeft);
        return;
    }
    if (!(style & STYLE_SELECTION_BAR)) {
        mapping.setSrcCenterY(0);
        mapping.setDstCenterY(client.wTop);
        return;
    }
    // The anchor is set up once and then kept between calls, so the picture does not jump each
    // time it is drawn.
    if (!selectionAnchorSet) {
        selectionAnchorPixel = client.wTop + 8;
        selectionAnchorSet = true;
    }
    // The anchor ties a stitch coordinate to a pixel row; the scroll offset moves that row. Run
    // again after each change of either, as the mapping does not follow by itself.
    const auto centre = [&] {
        mapping.setSrcCenterY(selectionAnchorY);
        mapping.setDstCenterY(selectionAnchorPixel + m_scrollOffset);
    };
    centre();
    CUICSewStitchSnapshotPattern* q = patternSnapshotAt(m_currentIndex);
    if (q == nullptr) {
        m_scrollOffset = 0;
        return;
    }
    std::int32_t ox = 0, oy = 0;
    mapping.toScreen(ox, oy);
    // If the combination's origin would lie more than 8 pixels below the top edge, the picture was
    // scrolled past its beginning and goes back to the start.
    if (oy > client.wTop + 8) {
        selectionAnchorY = 0;
        selectionAnchorPixel = client.wTop + 8;
        m_scrollOffset = 0;
        centre();
    }
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    q->getExtent(minX, maxX, minY, maxY, false, true);
    std::int32_t topX = minX, topY = minY, bottomX = maxX, bottomY = maxY;
    mapping.toScreen(topX, topY);
    mapping.toScreen(bottomX, bottomY);
    const auto anchor = [&](std::int32_t px, std::int32_t py, std::int32_t pixel) {
        // The pixel must be turned back with the mapping as it stands, before centre changes it.
        // The old anchor already includes the scrolling, so the offset starts again from 0.
        mapping.toModel(px, py);
        selectionAnchorY = py;
        selectionAnchorPixel = pixel;
        m_scrollOffset = 0;
        centre();
    };
    // Brings the selected pattern into the widget with 8 pixels to spare, the upper edge being
    // tested first. With a client bottom of 400, a pattern ending at 450 is moved up so that it
    // ends at 392.
    if (topY < client.wTop) {
        anchor(topX, topY, client.wTop + 8);
    } else if (bottomY > client.wBottom) {
        anchor(bottomX, bottomY, client.wBottom - 8);
    }
}

// Drawing

void CUICSewStitchSnapshotCombination::lastPoint(std::int32_t& x, std::int32_t& y)
{
    // The end of the last pattern is also the distance between two repeated copies; it is (0, 0)
    // when there are no stitches.
    x = y = 0;
    if (m_patterns.empty()) return;
    std::vector<CPoint> points;
    m_patterns.back()->collectStitchPoints(0, true, points);
    if (points.empty()) return;
    x = points.back().x;
    y = points.back().y;
}

void CUICSewStitchSnapshotCombination::paintSelectionBar(UIF::CUIFWidget* widget, const CStitchMapping& mapping, COLORVAL colour)
{
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = -1;
    if (CUICSewStitchSnapshotPattern* q = patternSnapshotAt(m_currentIndex)) q->getExtent(minX, maxX, minY, maxY, false, true);
    std::int32_t x0 = 0, top = minY, x1 = 0, bottom = maxY;
    mapping.toScreen(x0, top);
    mapping.toScreen(x1, bottom);
    if (top == bottom) return;
    // A mapping may turn the direction round, while the rectangle needs its top above its bottom.
    if (top > bottom) std::swap(top, bottom);
    const PegRect full = widget->mReal;
    // Screen coordinates have 16 bits. Without the limit a far-off edge would wrap: 40000 would
    // become -25536 and the bar would land in the wrong place.
    const PegRect bar(full.wLeft, std::int16_t(std::clamp<std::int32_t>(top, -32000, 32000)), full.wRight,
                      std::int16_t(std::clamp<std::int32_t>(bottom, -32000, 32000)));
    widget->Rectangle(bar, PegColor(colour, colour, CF_FILL), 1);
}

void CUICSewStitchSnapshotCombination::drawStitches(const CStitchMapping& mapping, UIF::CUIFWidget* widget, bool singlePass)
{
    const std::uint16_t style = widget->Style();
    bool onlySelected = false;
    bool pass = singlePass;
    if (style & STYLE_SEWING_VIEW) {
        // Any value of the length control mode narrows the drawing to the selected pattern and a
        // single pass. Without one the combination mode decides: false means only the selected
        // pattern, and no value means all.
        if (lastNumber(kLengthControlModePar)) {
            onlySelected = true;
            pass = true;
        } else if (const std::optional<bool> combination = lastBool(kCombinationModePar)) {
            onlySelected = !*combination;
        }
        // Painted before the stitches, so that they lie on top of the bar.
        if ((style & STYLE_SELECTION_BAR) && isPortrait(widget)) paintSelectionBar(widget, mapping, PegRGB(50, 50, 255) | (COLORVAL(120) << 24));
    }
    // Both preview styles draw the whole list, whatever onlySelected says, because they return
    // before it is looked at.
    if (style & STYLE_REPEAT_PREVIEW) {
        std::int32_t ex = 0, ey = 0;
        lastPoint(ex, ey);
        bool type29 = false;
        for (const auto& pattern : m_patterns) type29 = type29 || pattern->getPatternType() == 29;
        // Four copies, but just one if a pattern of type 29 is present and the end lies more than
        // 3000 to the side.
        const int copies = (std::abs(ex) > 3000 && type29) ? 1 : 4;
        CStitchMapping m = mapping;
        for (int copy = 0; copy < copies; ++copy) {
            for (const auto& pattern : m_patterns) pattern->drawStitches(m, widget, pass);
            // Moving the source centre back by the end point shifts the next copy forward by it:
            // with an end at (0, 8000) the copies start at 0, 8000, 16000 and 24000.
            m.setSrcCenterX(m.getSrcCenterX() - ex);
            m.setSrcCenterY(m.getSrcCenterY() - ey);
        }
        return;
    }
    if (style & STYLE_BALANCE_PREVIEW) {
        // Draws the patterns chained by their balanced ends instead of the ends used by
        // chainOrigins. Each start point is replaced only while its pattern is drawn and measured.
        std::int32_t x = m_startPointX, y = m_startPointY;
        for (const auto& pattern : m_patterns) {
            std::int32_t savedX = 0, savedY = 0;
            pattern->getStartPoint(savedX, savedY);
            pattern->setStartPoint(x, y);
            pattern->drawStitches(mapping, widget, pass);
            std::vector<CPoint> points;
            pattern->collectStitchPoints(1, pass, points);
            // A pattern without points passes the start on unchanged to the next.
            if (!points.empty()) {
                x = points.back().x;
                y = points.back().y;
            }
            // Put back because touches, extents and the other widgets rely on the chained start
            // points.
            pattern->setStartPoint(savedX, savedY);
        }
        return;
    }
    if (onlySelected) {
        if (CUICSewStitchSnapshotPattern* pattern = patternAtPosition(m_currentIndex)) pattern->drawStitches(mapping, widget, pass);
        return;
    }
    for (const auto& pattern : m_patterns) pattern->drawStitches(mapping, widget, pass);
}

void CUICSewStitchSnapshotCombination::drawOnView(UIF::CUIFWidget* widget, CUICSewStitchView* view)
{
    // As in drawStitches, but the choices come from the view's own fields and not from the
    // widget's style bits.
    if (view->highlightMode == 2 && isPortrait(widget)) {
        paintSelectionBar(widget, view->getMapping(), view->highlightColor.getValue());
    }
    if (view->repeatMode < 2) {
        // The same temporary chaining as in the balance preview of drawStitches, with the same
        // need to restore each start point.
        if (view->balanced) {
            std::int32_t x = m_startPointX, y = m_startPointY;
            for (const auto& pattern : m_patterns) {
                std::int32_t savedX = 0, savedY = 0;
                pattern->getStartPoint(savedX, savedY);
                pattern->setStartPoint(x, y);
                pattern->drawOnView(widget, view);
                std::vector<CPoint> points;
                pattern->collectStitchPoints(1, true, points);
                if (!points.empty()) {
                    x = points.back().x;
                    y = points.back().y;
                }
                pattern->setStartPoint(savedX, savedY);
            }
        } else {
            for (const auto& pattern : m_patterns) pattern->drawOnView(widget, view);
        }
        return;
    }
    std::int32_t ex = 0, ey = 0;
    lastPoint(ex, ey);
    // The patterns take the mapping from the view, so each copy is drawn by changing the view's
    // own. It has to be restored, since mappingFor reads it for later touches.
    const CStitchMapping saved = view->getMapping();
    CStitchMapping working = saved;
    for (int copy = 0; copy < view->repeatMode; ++copy) {
        view->getMapping() = working;
        for (const auto& pattern : m_patterns) pattern->drawOnView(widget, view);
        working.setSrcCenterX(working.getSrcCenterX() - ex);
        working.setSrcCenterY(working.getSrcCenterY() - ey);
    }
    view->getMapping() = saved;
}

// Other overrides

void CUICSewStitchSnapshotCombination::getExtent(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY, std::int32_t& maxY,
                                                 bool balanced, bool singlePass)
{
    // Begins with the start point, so that point lies inside the result, and an empty combination
    // gives an extent of no size there.
    minX = maxX = m_startPointX;
    minY = maxY = m_startPointY;
    for (const auto& pattern : m_patterns) {
        // Preset to the start point, so a pattern that leaves these values untouched does not
        // widen the result.
        std::int32_t a = m_startPointX, b = m_startPointX, c = m_startPointY, d = m_startPointY;
        pattern->getExtent(a, b, c, d, balanced, singlePass);
        minX = std::min(minX, a);
        maxX = std::max(maxX, b);
        minY = std::min(minY, c);
        maxY = std::max(maxY, d);
    }
}

void CUICSewStitchSnapshotCombination::getStitchPosition(std::int32_t patternIndex, std::int32_t segmentIndex,
                                                         std::int32_t stitchIndex, std::int32_t& x, std::int32_t& y)
{
    // An unknown pattern index leaves the position at (0, 0).
    x = y = 0;
    if (CUICSewStitchSnapshotPattern* pattern = patternSnapshotAt(patternIndex)) {
        pattern->getStitchPosition(patternIndex, segmentIndex, stitchIndex, x, y);
    }
}

bool CUICSewStitchSnapshotCombination::hasSidewayMotion()
{
    // One pattern with sideway motion is enough; an empty combination has none.
    return std::any_of(m_patterns.begin(), m_patterns.end(), [](const auto& pattern) { return pattern->hasSidewayMotion(); });
}

}  // namespace UICSew
