/*
 * Keeps one scope number and passes each new choice on to the reset action and the sink. create
 * builds the reset action and binds either it or a container that holds the follow-up ahead of it;
 * terminate undoes this in turn. The scope can be set before create, because the action is
 * constructed with the current one.
 */
#include "ui/UICUtil/CUIModelResetToFactory.h"

#include "parameters/PARI/CVariant.h"
#include "ui/UICI/CUIActionContainer.h"
#include "ui/UICUtil/CUIActionParamSettings.h"

namespace UICUtil {

namespace {

constexpr std::int32_t kSewing = 8;
constexpr std::int32_t kEmbroidery = 4;
constexpr std::int32_t kBoth = 12;

}  // namespace

CUIModelResetToFactory::CUIModelResetToFactory(std::int32_t scope, UICI::IUIAction* followUp, PARI::IAppScope* sink)
    : m_scope(scope), m_sink(sink)
{
    if (followUp != nullptr) {
        m_container = new UICI::CUIActionContainer;
        m_container->addAction(followUp);
    }
}

CUIModelResetToFactory::~CUIModelResetToFactory()
{
    // A container never destroys itself; one still counted is left to its holders.
    if (m_container != nullptr && m_container->getRefCount() == 0) {
        m_container->deleteSelf();
        delete m_container;
    }
}

float CUIModelResetToFactory::getValue()
{
    switch (m_scope) {
    case kSewing: return 0.0f;
    case kEmbroidery: return 1.0f;
    default: return 2.0f;
    }
}

void CUIModelResetToFactory::setValue(float value)
{
    switch (PARI::CVariant::truncateToLong(value)) {
    case 0: m_scope = kSewing; break;
    case 1: m_scope = kEmbroidery; break;
    default: m_scope = kBoth; break;
    }
    // The reset action exists only between create and terminate; at other times m_scope alone
    // keeps the choice.
    if (!m_reset.isNull()) m_reset->setAppScope(m_scope);
    if (m_sink != nullptr) m_sink->setAppScope(m_scope);
    notifyAll();
}

bool CUIModelResetToFactory::create()
{
    // Keeps the model alive until terminate gives this reference back.
    UIF::CUIFValueModel::addRef();
    m_reset = new CUIActionParamResetAllToFactory(m_scope);
    if (m_sink != nullptr) m_sink->setAppScope(m_scope);
    bool created = true;
    if (m_container != nullptr) {
        m_container->addAction(m_reset.get());
        created = m_container->create();
        m_bound = m_container;
    } else {
        m_bound = m_reset.get();
    }
    getChildren()->addThing(m_reset.get());
    // The children's create stands on the left so that it runs even when the container's has
    // failed.
    return getChildren()->create() && created;
}

void CUIModelResetToFactory::terminate()
{
    getChildren()->terminate();
    // From here getAction returns null instead of an action that is being let go.
    m_bound = nullptr;
    if (m_container != nullptr) m_container->terminate();
    m_reset = nullptr;
    // Last: it may destroy the model.
    UIF::CUIFValueModel::release();
}

}  // namespace UICUtil
