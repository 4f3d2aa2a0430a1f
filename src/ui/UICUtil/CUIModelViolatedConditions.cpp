/*
 * Keeps a list of violated condition items for the user, fed by typed condition messages and by
 * thread exceptions from the bus, and carries out the user's OK or Cancel on it. Additions and
 * removals go through update(), which notifies the views of the list and of the confirmation
 * model. Whether an item is fulfilled or needs confirmation is not stored here but asked of the
 * condition state cache each time. create() makes the two actions and the confirmation model,
 * which point back to this object uncounted, and terminateThing() drops them.
 */
#include "ui/UICUtil/CUIModelViolatedConditions.h"

#include <algorithm>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/CMsgException.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "system/EXMI/CQELExceptions.h"
#include "ui/UICUtil/ListIndex.h"

namespace UICUtil {

namespace {

// False also stands for a parameter never announced, one without a value and a value that is not a
// scalar.
bool effectiveBool(std::int32_t id)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (parameter.isNull()) return false;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isScalar() && value->getBool();
}

}  // namespace

CUIModelViolatedConditions::CCondition::CCondition(std::int32_t item) : m_item(item)
{
    const char* name = CCVI::CMsgCCVConditionItemStateChanged::nameOf(item);
    // At most 99 characters are copied, which leaves the last of the 100 bytes for the terminator;
    // a longer name is cut. An item without a name gets an empty text.
    const std::size_t length = name == nullptr ? 0 : strnlen(name, kMaxName);
    std::memcpy(m_name, name == nullptr ? "" : name, length);
    m_name[length] = '\0';
}

bool CUIModelViolatedConditions::CCondition::needsConfirmation() const
{
    return CCVI::CMsgCCVConditionItemStateChanged::needsUserConfirmation(m_item);
}

UIF::IUIFTextProvider* CUIModelViolatedConditions::CCondition::getValueTextProvider()
{
    if (m_text.isNull()) m_text = new UIF::CUIFSimpleTextProvider(m_name, false);
    return m_text.get();
}

CUIModelViolatedConditions::CModelNeedsUserConfirmation::CModelNeedsUserConfirmation(CUIModelViolatedConditions* model)
    : m_model(model)
{
    QEL_ASSERT(model != nullptr);
}

float CUIModelViolatedConditions::CModelNeedsUserConfirmation::getValue()
{
    return m_model->anyNeedsConfirmation() ? 1.0f : 0.0f;
}

CUIModelViolatedConditions::CActionConfirm::CActionConfirm(CUIModelViolatedConditions* model, bool ok)
    : m_model(model), m_ok(ok)
{
    QEL_ASSERT(model != nullptr);
}

void CUIModelViolatedConditions::CActionConfirm::execute(float)
{
    if (m_ok) {
        m_model->ok();
    } else {
        m_model->cancel();
    }
}

CUIModelViolatedConditions::CUIModelViolatedConditions(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread) {}

CUIModelViolatedConditions::~CUIModelViolatedConditions()
{
    leaveAll();
}

bool CUIModelViolatedConditions::anyNeedsConfirmation() const
{
    return std::any_of(m_conditions.begin(), m_conditions.end(), [](const auto& c) { return c->needsConfirmation(); });
}

bool CUIModelViolatedConditions::isLowerThreadMonitorOn()
{
    return effectiveBool(kLowerThreadMonitorParameter);
}

bool CUIModelViolatedConditions::isUpperThreadMonitorOn()
{
    return effectiveBool(kUpperThreadMonitorParameter);
}

// Adding an item already listed or removing one that is not changes nothing in the list, so
// repeated reports are harmless; the views are notified in either case.
void CUIModelViolatedConditions::update(std::int32_t item, bool remove)
{
    auto found = std::find_if(m_conditions.begin(), m_conditions.end(), [item](const auto& c) { return c->getItem() == item; });
    if (found != m_conditions.end()) {
        if (remove) m_conditions.erase(found);
    } else if (!remove && item != kValidEbyStitchPos && item != kEmbroideryModuleCalibrated) {
        m_conditions.emplace_back(new CCondition(item));
    }
    notifyBoth();
}

void CUIModelViolatedConditions::notifyBoth()
{
    // Null before create() and after terminateThing(), while messages may still arrive.
    if (!m_needsConfirmation.isNull()) m_needsConfirmation->notifyAll();
    notifyAll();
}

void CUIModelViolatedConditions::reportUpperThread(bool fulfilled)
{
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(kUpperThreadInserted, fulfilled, false);
}

void CUIModelViolatedConditions::receive(const CCVI::CMsgCCVConditionItemViolated& message)
{
    const std::int32_t item = message.getConditionItem();
    // A violation report for an item the cache already holds fulfilled is ignored; otherwise the
    // item would be listed with no further report due to remove it.
    if (CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(item)) return;
    update(item, false);
}

void CUIModelViolatedConditions::receive(const CCVI::CMsgCCVConditionItemStateChanged& message)
{
    // Only a fulfilled state acts here. An unfulfilled one does not list the item; that takes a
    // violation message or a thread exception.
    if (message.getFulFilled()) update(message.getConditionItem(), true);
}

void CUIModelViolatedConditions::onMsgException(const MSBI::CMsgException& message)
{
    if (message.getCode() == EXMI::Kind::ThreadBreak) {
        // Listed directly, because the report sent next carries an unfulfilled state, which
        // receive() does not turn into an entry.
        update(kUpperThreadInserted, false);
        reportUpperThread(false);
    } else if (message.getCode() == EXMI::Kind::ThreadRunOut) {
        update(kLowerThreadInserted, false);
    }
}

void CUIModelViolatedConditions::onMsgSewLoadNewCombination(const MSBI::CMsgSewLoadNewCombination&)
{
    // Acts only if cancel() switched the monitor off, so a monitor turned off elsewhere stays off.
    // Clearing the flag first makes this happen once per cancel.
    if (!m_feedDogMonitorOff) return;
    m_feedDogMonitorOff = false;
    sendBool(kFeedDogMonitorParameter, true);
}

void CUIModelViolatedConditions::ok()
{
    // Walks a copy: a confirmation may lead to a fulfilled report, whose update() erases from
    // m_conditions and would invalidate the loop's iterators. The copied pointers also keep the
    // conditions alive meanwhile.
    for (const auto& condition : std::vector<MMU::CRcPtr<CCondition>>(m_conditions)) {
        if (condition->needsConfirmation()) {
            CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedSender::send(condition->getItem());
        }
    }
    if (!CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kUpperThreadInserted)) reportUpperThread(true);
}

void CUIModelViolatedConditions::cancel()
{
    bool feedDog = false;
    for (const auto& condition : m_conditions) {
        CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledSender::send(condition->getItem());
        feedDog = feedDog || condition->getItem() == kFeedDogRaised;
    }
    // The flag lets onMsgSewLoadNewCombination() know that it has to switch the monitor on again.
    if (feedDog) {
        m_feedDogMonitorOff = true;
        sendBool(kFeedDogMonitorParameter, false);
    }
    m_conditions.clear();
    notifyAll();
    if (!CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kUpperThreadInserted)) reportUpperThread(true);
}

UIF::CUIFPresentationModel* CUIModelViolatedConditions::getItemModel(float value)
{
    // Counted from 1.
    return value < 1.0f ? nullptr : entryAt(m_conditions, value - 1.0f);
}

bool CUIModelViolatedConditions::create()
{
    // This reference keeps the model alive until terminateThing() gives it back, so each create()
    // needs its matching termination.
    UIF::CUIFValueModel::addRef();
    m_okAction = new CActionConfirm(this, true);
    m_cancelAction = new CActionConfirm(this, false);
    m_needsConfirmation = new CModelNeedsUserConfirmation(this);
    return true;
}

bool CUIModelViolatedConditions::startOnThread(OXF::OMThread* thread)
{
    // The message receiver gets its thread before the reactive part starts; a null thread leaves
    // the receiver's thread as it was.
    if (thread != nullptr) IMsgReceiverThread::setThread(thread);
    return IUIReactiveAndMsgHandler::startOnThread(thread);
}

void CUIModelViolatedConditions::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    setAccepting(MSBI::kMsgException, true);
    setAccepting(MSBI::kMsgSewLoadNewCombination, true);
    // The token is let go last, when both bus kinds are already accepted.
    token = nullptr;
}

void CUIModelViolatedConditions::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    token = nullptr;
}

void CUIModelViolatedConditions::terminateThing()
{
    m_okAction = nullptr;
    m_cancelAction = nullptr;
    m_needsConfirmation = nullptr;
    m_conditions.clear();
    notifyAll();
    getChildren()->terminate();
    // Has to stay last: it may give up the final reference and delete the object, after which no
    // member may be touched.
    UIF::CUIFValueModel::release();
}

void CUIModelViolatedConditions::deleteSelf()
{
    // The qualified call runs the base version and bypasses the override above, whose release()
    // would otherwise give a reference back once more.
    IUIReactive::terminateThing();
}

}  // namespace UICUtil
