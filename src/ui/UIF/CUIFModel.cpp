/*
 * Keeps the observer list of a model and stays valid when observers change that list, or destroy
 * the model, from inside their own callback. The provider hooks return null until a derived model
 * overrides them.
 */
#include "ui/UIF/CUIFModel.h"

#include <algorithm>

namespace UIF {

CUIFModelCB::~CUIFModelCB() = default;

void CUIFModelCB::onModelChanged() {}

CUIFModel::~CUIFModel()
{
    if (m_destroyed) *m_destroyed = true;
}

IUIFBitmapProvider* CUIFModel::getBitmapProvider()
{
    return nullptr;
}

IUIFTextProvider* CUIFModel::getLabelTextProvider()
{
    return nullptr;
}

IUIFNumericValueProvider* CUIFModel::getNumericValueProvider()
{
    return nullptr;
}

IUIFTextProvider* CUIFModel::getValueTextProvider()
{
    return nullptr;
}

void CUIFModel::notifyAll()
{
    bool destroyed = false;
    bool* outer = m_destroyed;
    // The destructor reports through this local flag, since members can't be read once the model
    // is gone; each nested call passes the news to its outer one.
    m_destroyed = &destroyed;
    ++m_notifying;
    // Fixed before the loop, so observers appended during the run wait for the next one.
    const std::size_t count = m_observers.size();
    for (std::size_t i = 0; i < count && i < m_observers.size(); ++i) {
        if (CUIFModelCB* observer = m_observers[i]) {
            observer->onModelChanged();
            if (destroyed) {
                if (outer) *outer = true;
                return;
            }
        }
    }
    m_destroyed = outer;
    if (--m_notifying == 0) std::erase(m_observers, nullptr);
}

void CUIFModel::attach(CUIFModelCB* observer)
{
    if (!observer || isAttached(observer)) return;
    m_observers.push_back(observer);
}

void CUIFModel::detach(CUIFModelCB* observer)
{
    const auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end() || !observer) return;
    // Erasing now would shift later observers under a running loop and skip one.
    if (m_notifying > 0) {
        *it = nullptr;
    } else {
        m_observers.erase(it);
    }
}

bool CUIFModel::isAttached(const CUIFModelCB* observer) const
{
    return observer && std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

}  // namespace UIF
