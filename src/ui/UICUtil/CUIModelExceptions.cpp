/*
 * Collects exception messages from the bus into a list that widgets read through getItemModel.
 * onMsgException filters a message, appends an entry and notifies; the OK action made in create
 * leads to confirm, which clears the list and notifies again. The reference taken in create is
 * given back in terminateThing.
 */
#include "ui/UICUtil/CUIModelExceptions.h"

#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/CMsgException.h"
#include "system/EXMI/CQELExceptions.h"
#include "ui/UICUtil/ListIndex.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

namespace UICUtil {

CUIModelExceptions::CException::CException(std::int32_t code, std::int32_t type, const char* text)
    : CUIFSimpleTextPresentationModel(m_text, false), m_code(code), m_type(type)
{
    // At most 99 characters are looked at, so a 150-character text gives length 99 and the
    // terminator lands in m_text[99], the last element. A null text becomes an empty one.
    const std::size_t length = text == nullptr ? 0 : strnlen(text, kMaxText);
    std::memcpy(m_text, text == nullptr ? "" : text, length);
    m_text[length] = '\0';
}

CUIModelExceptions::CActionConfirmOK::CActionConfirmOK(CUIModelExceptions* model) : m_model(model)
{
    QEL_ASSERT(model != nullptr);
}

void CUIModelExceptions::CActionConfirmOK::execute(float)
{
    m_model->confirm();
}

bool CUIModelExceptions::isListed(std::int32_t code)
{
    switch (code) {
    case EXMI::Kind::ConditionViolation:
    case EXMI::Kind::ThreadBreak:
    case EXMI::Kind::ThreadRunOut:
    case EXMI::Kind::MainDriveBlocked:
    case EXMI::Kind::LowMemory: return false;
    default: return true;
    }
}

CUIModelExceptions::CUIModelExceptions(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread) {}

CUIModelExceptions::~CUIModelExceptions() = default;

void CUIModelExceptions::onMsgException(const MSBI::CMsgException& message)
{
    const std::int32_t code = message.getCode();
    // Tested before isListed, which also rejects low memory: the other way round the pictures
    // would never be freed.
    if (code == kLowMemory) {
        UIF::CUIFLoadableBitmapProvider::freeAll();
        UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(2, std::string(kLowMemoryPage));
        return;
    }
    if (!isListed(code)) return;
    // Making room before appending keeps the size at 100 or less: entry 0 goes and the new one
    // takes index 99.
    if (m_exceptions.size() >= kMaxExceptions) m_exceptions.erase(m_exceptions.begin());
    m_exceptions.emplace_back(new CException(code, message.getType(), message.getText()));
    notifyAll();
}

void CUIModelExceptions::confirm()
{
    clear();
    notifyAll();
}

void CUIModelExceptions::clear()
{
    m_exceptions.clear();
}

UIF::CUIFPresentationModel* CUIModelExceptions::getItemModel(float value)
{
    // Counted from 1.
    return value < 1.0f ? nullptr : entryAt(m_exceptions, value - 1.0f);
}

bool CUIModelExceptions::create()
{
    UIF::CUIFValueModel::addRef();
    m_confirmAction = new CActionConfirmOK(this);
    return true;
}

void CUIModelExceptions::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    setAccepting(MSBI::kMsgException, true);
    token = nullptr;
}

void CUIModelExceptions::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    token = nullptr;
}

void CUIModelExceptions::terminateThing()
{
    getChildren()->terminate();
    // Comes last because it may give up the final reference.
    UIF::CUIFValueModel::release();
}

void CUIModelExceptions::deleteSelf()
{
    // The action points back to this model without counting it, so it is let go before the
    // teardown continues.
    m_confirmAction = nullptr;
    clear();
    IUIReactive::terminateThing();
}

}  // namespace UICUtil
