/*
 * Tracks the hoop reported as attached and the hoop selected by the user, and keeps hoop data,
 * free arm, sensors and position in step with them. Status messages enter through
 * receiveHoopStatus, which translates the hoop type and calls selectHoop; a new presser-foot name
 * reaches selectHoop through receive and receivePresserFootName. selectHoop derives the data id,
 * loads the data and tells the observers; the geometry methods use that data or fall back on
 * default sizes. m_manualSelection decides whether a status may replace the selection.
 */
#include "ui/UICEby/CUICEbyModelHoop.h"

#include <atomic>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICEby/CPresserFootClasses.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UICI/IUIReactiveChart.h"

namespace UICEby {

namespace {

std::atomic<CUICEbyModelHoop*> s_instance{nullptr};
std::atomic<CUICEbyModelHoop::HoopLoader> s_loader{&HGD::CHoop::getHoop};

struct SHoopNumber {
    std::uint16_t baseId;
    std::int32_t width;
    std::int32_t height;
};
constexpr SHoopNumber kHoopNumbers[6] = {
    {13, 720, 500}, {5, 1000, 1300}, {15, 1450, 2550}, {6, 1500, 4000}, {4, 2115, 4000}, {10, 2600, 4000},
};

}  // namespace

SHoopKind hoopKindOf(std::int32_t hoopType)
{
    // Indexed by the hundreds digit of the type: 307 gives foot class 4 and, from its remainder 7,
    // hoop 3. Class 3 does not come from a hoop type.
    static constexpr std::int32_t kFootClassOfHundreds[4] = {0, 1, 2, 4};
    // Free arm without a hoop number. It must be caught before the switch, whose default would
    // report no free arm.
    if (hoopType == 2) return {true, 0, -1};
    // Keeps the table index within 0 to 3.
    if (hoopType < 0 || hoopType >= 400) return {false, 0, -1};
    const std::int32_t footClass = kFootClassOfHundreds[hoopType / 100];
    switch (hoopType % 100) {
    case 4: return {false, footClass, 4};
    case 5: return {false, footClass, 1};
    // Three types share hoop 3, whose base data id is 6, so a hoop type cannot be used directly as
    // a data id.
    case 7:
    case 9:
    case 11: return {false, footClass, 3};
    case 10: return {false, footClass, 5};
    case 13: return {false, footClass, 0};
    case 14: return {true, footClass, 0};
    case 15: return {false, footClass, 2};
    default: return {false, footClass, -1};
    }
}

std::uint16_t hoopDataIdOf(std::int32_t number, bool freeArm, std::int32_t footClass)
{
    // Id 0 stands for no data; selectHoop then skips the loader.
    if (number < 0 || number > 5) return 0;
    // The free arm matters only for hoop 0: with foot class 4 the id is 14 + 300 = 314, without
    // the free arm 313.
    const std::uint16_t base = number == 0 && freeArm ? 14 : kHoopNumbers[number].baseId;
    static constexpr std::uint16_t kOffsetOfFootClass[5] = {0, 100, 200, 200, 300};
    // An unknown foot class falls back to the base variant instead of reading past the table.
    const std::uint16_t offset = footClass >= 0 && footClass <= 4 ? kOffsetOfFootClass[footClass] : 0;
    return static_cast<std::uint16_t>(base + offset);
}

// Null restores the default, so s_loader is never null and its callers need no check.
void CUICEbyModelHoop::setHoopLoader(HoopLoader loader) { s_loader.store(loader != nullptr ? loader : &HGD::CHoop::getHoop); }

// The owner is held as a plain pointer and read anew on each isSelected, so it must outlive those
// calls.
CUICEbyModelHoop::CModelFlag::CModelFlag(CUICEbyModelHoop* owner, Reader reader) : m_owner(owner), m_reader(reader)
{
    QEL_ASSERT(owner != nullptr);
}

CUICEbyModelHoop::CModelAttachedHoopDoesMatch::CModelAttachedHoopDoesMatch(CUICEbyModelHoop* hoop, std::int32_t a, std::int32_t b,
                                                                           std::int32_t c, std::int32_t d)
    : m_hoop(hoop)
{
    QEL_ASSERT(hoop != nullptr);
    // Unused places hold -1; (0, 3, -1, -1) marks entries 0 and 3, and a duplicate has no further
    // effect.
    for (std::int32_t number : {a, b, c, d}) {
        if (number == -1) continue;
        QEL_ASSERT(number >= 0 && number <= 5);
        m_matches[number] = true;
    }
    m_hoop->attach(this);
}

CUICEbyModelHoop::CModelAttachedHoopDoesMatch::~CModelAttachedHoopDoesMatch() { m_hoop->detach(this); }

bool CUICEbyModelHoop::CModelAttachedHoopDoesMatch::isSelected()
{
    const std::int32_t attached = m_hoop->getAttachedHoop();
    // The range test comes first because -1, no hoop attached, must not index the array.
    return attached >= 0 && attached <= 5 && m_matches[attached];
}

// The bus handler's life cycle with one entry action of its own.
const UICI::CUIReactiveRows& CUICEbyModelHoop::chartRows()
{
    static const UICI::CUIReactiveRows rows({}, IUIReactiveAndMsgHandler::chartRows().rows(),
                                            {
                                                // state         entry                                                 exit
                                                {kUninitialized, UICI::rowAction(&CUICEbyModelHoop::endWhenPending),   {}},
                                            });
    return rows;
}

// chartRows is static, so it can be called here before the object's bases exist.
CUICEbyModelHoop::CUICEbyModelHoop(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread, chartRows().table())
{
    CUICEbyModelHoop* expected = nullptr;
    QEL_ASSERT(s_instance.compare_exchange_strong(expected, this));
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kPresserFootNameParameter, true);
}

CUICEbyModelHoop::~CUICEbyModelHoop()
{
    // The module's reports may come from other threads while the parts go.
    leaveAll();
    CUICEbyModelHoop* self = this;
    // Clears the pointer only if it still names this object, so another registered instance stays
    // registered.
    s_instance.compare_exchange_strong(self, nullptr);
}

CUICEbyModelHoop* CUICEbyModelHoop::getInstance() { return s_instance.load(); }

bool CUICEbyModelHoop::create()
{
    // The flag models exist only from here until deleteSelf, which is why every notification
    // checks them for null.
    m_freeArmModel = new CModelFlag(this, &CUICEbyModelHoop::isFreeArmAttached);
    m_xSensorModel = new CModelFlag(this, &CUICEbyModelHoop::isXSensorOk);
    m_ySensorModel = new CModelFlag(this, &CUICEbyModelHoop::isYSensorOk);
    return true;
}

void CUICEbyModelHoop::onInitialize(UICI::CUIConfirmationTokenPtr token) { token = nullptr; }

void CUICEbyModelHoop::onDeinitialize(UICI::CUIConfirmationTokenPtr token) { token = nullptr; }

void CUICEbyModelHoop::terminateThing() { UIF::CUIFValueModel::release(); }

void CUICEbyModelHoop::deleteSelf()
{
    m_freeArmModel = nullptr;
    m_xSensorModel = nullptr;
    m_ySensorModel = nullptr;
    if (!isIn(kTop)) {
        // The statechart never started: nothing else would end it.
        UIF::CUIFValueModel::deleteSelf();
    } else if (isIn(kUninitialized)) {
        // The qualified call bypasses this class's own terminateThing, which would only release a
        // reference.
        IUIReactive::terminateThing();
    } else {
        // A terminate request outside uninitialized would be dropped.
        m_endPending = true;
    }
}

void CUICEbyModelHoop::endWhenPending()
{
    // Runs on each entry to uninitialized and does nothing unless deleteSelf has asked for the
    // end.
    if (!m_endPending) return;
    m_endPending = false;
    IUIReactive::terminateThing();
}

CUICEbyModelHoop::CModelAttachedHoopDoesMatch* CUICEbyModelHoop::createModelAttachedHoopDoesMatch(std::int32_t a, std::int32_t b,
                                                                                                 std::int32_t c, std::int32_t d)
{
    return new CModelAttachedHoopDoesMatch(this, a, b, c, d);
}

void CUICEbyModelHoop::getHoopInfo(std::int32_t number, std::int32_t& width, std::int32_t& height) const
{
    // No hoop gives 1 x 1, other unknown numbers -1 x -1, a size in which isInsideHoop finds no
    // point.
    if (number == -1) {
        width = height = 1;
        return;
    }
    if (number < 0 || number > 5) {
        width = height = -1;
        return;
    }
    // The table sizes are set first and stand if the loader returns no data.
    width = kHoopNumbers[number].width;
    height = kHoopNumbers[number].height;
    // Hoop 0 has its own data on the free arm; foot-class variants are not used here.
    const MMU::CRcPtr<HGD::CHoop> data = s_loader.load()(hoopDataIdOf(number, m_freeArm, 0));
    if (!data.isNull()) {
        width = data->getSize().getX();
        height = data->getSize().getY();
    }
}

void CUICEbyModelHoop::getSelectedHoopSize(std::int32_t& width, std::int32_t& height) const
{
    // The stored data is of the current foot-class variant, which getHoopInfo leaves out.
    if (m_hoopData.isNull()) {
        getHoopInfo(m_selectedHoop, width, height);
        return;
    }
    width = m_hoopData->getSize().getX();
    height = m_hoopData->getSize().getY();
}

void CUICEbyModelHoop::getHoopCentre(std::int32_t& x, std::int32_t& y) const
{
    if (!m_hoopData.isNull()) {
        x = m_hoopData->getHoopCentre().getX();
        y = m_hoopData->getHoopCentre().getY();
        return;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    getHoopInfo(m_selectedHoop, width, height);
    // Hoop 1 without data gives 1000 / 2 and 1300 / 2, so (500, 650); with no hoop, 1 / 2
    // truncates to (0, 0).
    x = width / 2;
    y = height / 2;
}

bool CUICEbyModelHoop::isInsideHoop(std::int32_t x, std::int32_t y) const
{
    if (!m_hoopData.isNull()) {
        // Points beyond 16 bits would wrap into the hoop.
        if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return false;
        return m_hoopData->isInside(HGD::CPoint(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    getSelectedHoopSize(width, height);
    // Without data the hoop is a rectangle from the origin with its edges included: hoop 0 accepts
    // x from 0 to 720 and y from 0 to 500.
    return x >= 0 && x <= width && y >= 0 && y <= height;
}

bool CUICEbyModelHoop::setPosition(std::int32_t x, std::int32_t y)
{
    // False means either unchanged or outside the selected hoop; in both cases no observer is
    // called.
    if ((x == m_positionX && y == m_positionY) || !isInsideHoop(x, y)) return false;
    m_positionX = x;
    m_positionY = y;
    notifyHoopCBs(IUIEbyHoopCB::kHoopPosChanged);
    return true;
}

bool CUICEbyModelHoop::moveTo(std::int32_t x, std::int32_t y)
{
    // setPosition runs first, so the position changes and observers hear of it even when the
    // attached hoop differs and no order is sent.
    if (!setPosition(x, y) || !attachedHoopMatches()) return false;
    EBYI::CMsgEBYMoveHoopToPosition::CMsgEBYMoveHoopToPositionSender::send(x, y);
    return true;
}

void CUICEbyModelHoop::savePosition()
{
    m_savedX = m_positionX;
    m_savedY = m_positionY;
}

void CUICEbyModelHoop::returnToSavedPosition(bool move)
{
    if (!move) {
        setPosition(m_savedX, m_savedY);
    } else if (CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kValidEbyStitchPos)) {
        moveTo(m_savedX, m_savedY);
    } else {
        // The condition is not met: the violation is reported and the position stays as it is.
        CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedSender::send(std::int32_t{kValidEbyStitchPos});
    }
}

void CUICEbyModelHoop::moveToParkPosition()
{
    EBYI::CMsgEBYMoveToDefinedPosition::CMsgEBYMoveToDefinedPositionSender::send(std::int32_t{kParkPosition});
}

void CUICEbyModelHoop::detectHoop()
{
    // Lets the next moving status select the hoop it finds, even over a choice of the user.
    m_manualSelection = false;
    EBYI::CMsgEBYDetectHoop::CMsgEBYDetectHoopSender::send();
}

bool CUICEbyModelHoop::selectHoop(std::int32_t number, bool force)
{
    // -1 is refused even with force, so removing the hoop keeps the last selection; only reset
    // clears it.
    if ((number == m_selectedHoop && !force) || number == -1) return false;
    // Any number other than the attached one counts as manual, including hoop 0 selected for the
    // free arm. Later statuses then leave it alone until the attached hoop or the reported foot
    // class changes.
    if (number != m_attachedHoop) m_manualSelection = true;
    m_hoopDataId = hoopDataIdOf(number, m_freeArm, m_footClass);
    // A number outside 0 to 5 has no hoop data.
    m_hoopData = m_hoopDataId != 0 ? s_loader.load()(m_hoopDataId) : MMU::CRcPtr<HGD::CHoop>();
    if (number != m_selectedHoop) {
        // Number and data are both new before the first notification, so observers never see the
        // old data with the new number.
        m_selectedHoop = number;
        notifyHoopCBs(IUIEbyHoopCB::kHoopSelectionChanged);
        // A different hoop is still attached, so it is sent to the park position.
        if (isHoopAttached() && m_attachedHoop != m_selectedHoop) moveToParkPosition();
    }
    notifyHoopCBs(IUIEbyHoopCB::kHoopDataChanged);
    notifyAll();
    return true;
}

void CUICEbyModelHoop::reset()
{
    m_attachedHoop = -1;
    m_selectedHoop = -1;
    m_xSensorOk = m_ySensorOk = m_freeArm = false;
    // All three flags are cleared before any model is told, so an observer reads a consistent
    // state.
    for (const MMU::CRcPtr<CModelFlag>* model : {&m_freeArmModel, &m_xSensorModel, &m_ySensorModel}) {
        if (!model->isNull()) (*model)->notifyAll();
    }
    notifyAll();
}

void CUICEbyModelHoop::updateSensors(const EBYI::CMsgEBYHoopStatus& status)
{
    if (status.getXSensorIsOk() != m_xSensorOk) {
        // Stored before notifying, because the flag model reads this field back through its
        // reader.
        m_xSensorOk = status.getXSensorIsOk();
        if (!m_xSensorModel.isNull()) m_xSensorModel->notifyAll();
    }
    if (status.getYSensorIsOk() != m_ySensorOk) {
        m_ySensorOk = status.getYSensorIsOk();
        if (!m_ySensorModel.isNull()) m_ySensorModel->notifyAll();
    }
}

void CUICEbyModelHoop::receiveHoopStatus(const EBYI::CMsgEBYHoopStatus& status)
{
    const std::int32_t moving = status.getMovingStatus();
    // At idle only sensors and position are taken; the hoop type is not read.
    if (moving == 0) {
        notifyHoopCBs(IUIEbyHoopCB::kHoopIdle);
        updateSensors(status);
        setPosition(status.getPosInHoopX(), status.getPosInHoopY());
        return;
    }
    if (moving != 1 && moving != 2) return;
    if (moving == 2) notifyHoopCBs(IUIEbyHoopCB::kHoopMovingNotAllowed);
    notifyHoopCBs(IUIEbyHoopCB::kHoopMoving);
    updateSensors(status);
    const SHoopKind kind = hoopKindOf(status.getHoopType());
    bool changed = false;
    // A changed free arm forces a reload below, since hoop 0 switches between ids 13 and 14 while
    // its number stays the same.
    if (kind.freeArm != m_freeArm) {
        m_freeArm = kind.freeArm;
        if (!m_freeArmModel.isNull()) m_freeArmModel->notifyAll();
        changed = true;
    }
    // The foot class is taken only with a known hoop; otherwise the class from the presser-foot
    // name would be overwritten.
    if (kind.number != -1) {
        if (kind.footClass != m_footClass) {
            m_manualSelection = false;
            m_footClass = kind.footClass;
            changed = true;
        }
        notifyHoopCBs(IUIEbyHoopCB::kHoopAttached);
    } else {
        notifyHoopCBs(IUIEbyHoopCB::kNoHoopAttached);
    }
    if (kind.number != m_attachedHoop) {
        // If hoop 3 is removed and put back, the selection is still 3, so only force makes
        // selectHoop reload and notify.
        if (m_attachedHoop == -1) changed = true;
        m_manualSelection = false;
        // Must be set before selectHoop, which compares with it and would otherwise mark the
        // selection manual and order the park position.
        m_attachedHoop = kind.number;
        notifyHoopCBs(IUIEbyHoopCB::kHoopTypeChanged);
        notifyAll();
    }
    if (m_selectedHoop == -1) m_manualSelection = false;
    if (!m_manualSelection) {
        // Type 2 has number -1, which selectHoop refuses, so hoop 0 is named here. That call marks
        // the selection manual, so repeated reports of type 2 do not reload it.
        if (status.getHoopType() == 2) {
            selectHoop(0, true);
        } else {
            selectHoop(m_attachedHoop, changed);
        }
    }
    // Comes after the selection because setPosition checks the point against the selected hoop.
    if (kind.number != -1) setPosition(status.getPosInHoopX(), status.getPosInHoopY());
}

void CUICEbyModelHoop::receivePresserFootName(const std::string& name)
{
    m_footClass = CPresserFootClasses::footClassOf(name);
    // Forced because the number stays the same while the id changes: hoop 1 goes from 5 to 305
    // with class 4. With nothing selected, only the class is kept for the next selection.
    selectHoop(m_selectedHoop, true);
}

void CUICEbyModelHoop::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull() || parameter->getId() != kPresserFootNameParameter) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    // An empty value leaves the current foot class in place.
    if (value == nullptr || value->isEmpty()) return;
    std::string text;
    if (value->isString()) {
        text = value->getString();
    } else {
        PARI::CVariant::toString(value, text);
    }
    receivePresserFootName(text);
}

void CUICEbyModelHoop::notifyHoopCBs(IUIEbyHoopCB::EOperation operation)
{
    using Operation = void (IUIEbyHoopCB::*)();
    static constexpr Operation kOperations[] = {
        &IUIEbyHoopCB::hoopAttached, &IUIEbyHoopCB::hoopTypeChanged, &IUIEbyHoopCB::hoopDataChanged,
        &IUIEbyHoopCB::hoopIdle,     &IUIEbyHoopCB::hoopMovingNotAllowed, &IUIEbyHoopCB::noHoopAttached,
        &IUIEbyHoopCB::hoopPosChanged, &IUIEbyHoopCB::hoopMoving, &IUIEbyHoopCB::hoopSelectionChanged,
    };
    QEL_ASSERT(operation >= IUIEbyHoopCB::kHoopAttached && operation <= IUIEbyHoopCB::kHoopSelectionChanged);
    // The index is the operation minus 1, so the table relies on kHoopAttached being 1 and on its
    // entries following the order of the enumeration.
    const Operation call = kOperations[operation - 1];
    m_callbacks.forEach([call](IUIEbyHoopCB& callback) { (callback.*call)(); });
}

}  // namespace UICEby
