/*
 * Lets two models follow one parameter adapter through a shared holder. The initialise step takes
 * a reference to the adapter and attaches the model as its observer; whichever of deinitialise,
 * terminate or destruction comes first undoes both. Reads go straight to the adapter.
 */
#include "ui/UICSrc/CUICSrcModelFootControl.h"

#include <utility>

#include "framework/TCSI/Assertion.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"

namespace UICSrc {

CFootControlAdapter::CFootControlAdapter(UICI::CUIParameters* parameters) : m_parameters(parameters)
{
    QEL_ASSERT(parameters != nullptr);
}

CFootControlAdapter::~CFootControlAdapter()
{
    // The owner must have called drop by now; both models do so in their destructor bodies, which
    // run before this member is destroyed.
    QEL_ASSERT(m_adapter == nullptr);
}

void CFootControlAdapter::take(UIF::CUIFModelCB* observer)
{
    // A repeated take changes nothing, so one drop is enough to balance it.
    if (m_adapter != nullptr) return;
    m_adapter = m_parameters->getParamAdapter(kPositionParameter);
    m_adapter->addRef();
    m_adapter->attach(observer);
}

void CFootControlAdapter::drop(UIF::CUIFModelCB* observer)
{
    if (m_adapter == nullptr) return;
    m_adapter->detach(observer);
    // The pointer is cleared before release runs, so get() already gives null by then and a later
    // drop returns early.
    std::exchange(m_adapter, nullptr)->release();
}

bool CUICSrcModelFootControlKickBack::create()
{
    addRef();
    return true;
}

void CUICSrcModelFootControlKickBack::initialize(UICI::CUIConfirmationTokenPtr)
{
    // -1 equals neither 0 nor 1, so the first change after each initialise step is always passed
    // on.
    m_toldSelected = -1;
    m_adapter.take(this);
}

void CUICSrcModelFootControlKickBack::onModelChanged()
{
    const int selected = isSelected() ? 1 : 0;
    // Positions -5, -9 and 3 after the initialise step give 1, 1 and 0: the observers hear of the
    // first and the third.
    if (selected == m_toldSelected) return;
    m_toldSelected = selected;
    notifyAll();
}

void CUICSrcModelFootControlKickBack::deinitialize(UICI::CUIConfirmationTokenPtr)
{
    m_adapter.drop(this);
}

void CUICSrcModelFootControlKickBack::terminate()
{
    m_adapter.drop(this);
    // Comes last because it may delete the model, and m_adapter with it.
    release();
}

bool CUICSrcModelFootControlKickBack::isSelected()
{
    return m_adapter.get() != nullptr && m_adapter.get()->getValue() < 0.0f;
}

bool CUICSrcModelFootControlPosition::create()
{
    addRef();
    return true;
}

void CUICSrcModelFootControlPosition::initialize(UICI::CUIConfirmationTokenPtr)
{
    m_adapter.take(this);
}

void CUICSrcModelFootControlPosition::deinitialize(UICI::CUIConfirmationTokenPtr)
{
    m_adapter.drop(this);
}

void CUICSrcModelFootControlPosition::terminate()
{
    m_adapter.drop(this);
    release();
}

float CUICSrcModelFootControlPosition::getMax()
{
    return m_adapter.get() != nullptr ? m_adapter.get()->getMax() : 0.0f;
}

float CUICSrcModelFootControlPosition::getValue()
{
    if (m_adapter.get() == nullptr) return 0.0f;
    const float value = m_adapter.get()->getValue();
    return value >= 0.0f ? value : 0.0f;
}

UIF::IUIFTextProvider* CUICSrcModelFootControlPosition::getValueTextProvider()
{
    if (m_adapter.get() == nullptr || m_adapter.get()->getValue() < 0.0f) return nullptr;
    return m_adapter.get()->getValueTextProvider();
}

}  // namespace UICSrc
