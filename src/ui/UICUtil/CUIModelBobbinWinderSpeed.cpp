/*
 * Tracks the on/off state of one parameter and ties two lifetimes together, that of a reactive
 * object and that of a counted value model. Both message handlers end in follow, which stores the
 * state and notifies. The reference taken in create is given back in terminateThing.
 */
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"

#include "ui/UICI/CUIParameters.h"

namespace UICUtil {

CUIModelBobbinWinderSpeed::CUIModelBobbinWinderSpeed(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread) {}

CUIModelBobbinWinderSpeed::~CUIModelBobbinWinderSpeed() = default;

void CUIModelBobbinWinderSpeed::follow(const PARI::CParameter* parameter)
{
    // While disabled, messages are dropped and the last state stays; enabling does not read the
    // parameter again by itself.
    if (!m_enabled || parameter == nullptr) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isScalar()) return;
    m_winderOn = value->getBool();
    notifyAll();
}

void CUIModelBobbinWinderSpeed::receive(const PARI::CMsgPARParameterChanged& message)
{
    follow(message.getParameter().get());
}

void CUIModelBobbinWinderSpeed::receive(const PARI::CMsgPARChangeParameter&)
{
    // The value asked for in the request is not used, only the last one announced.
    follow(PARI::CMsgPARParameterChanged::getLastParameter(kWinderParameter).get());
}

bool CUIModelBobbinWinderSpeed::create()
{
    UIF::CUIFValueModel::addRef();
    m_parameters = std::make_unique<UICI::CUIParameters>();
    return getChildren()->create();
}

void CUIModelBobbinWinderSpeed::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kWinderParameter, true);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kWinderParameter, true);
    getChildren()->initialize(std::move(token));
}

void CUIModelBobbinWinderSpeed::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    getChildren()->deinitialize(std::move(token));
}

void CUIModelBobbinWinderSpeed::terminateThing()
{
    // The children go first, because the release may drop the last reference and so start
    // deleteSelf.
    getChildren()->terminate();
    UIF::CUIFValueModel::release();
}

void CUIModelBobbinWinderSpeed::deleteSelf()
{
    m_parameters.reset();
    // Names the base class on purpose: this class's own terminateThing would release the reference
    // a second time.
    IUIReactive::terminateThing();
}

}  // namespace UICUtil
