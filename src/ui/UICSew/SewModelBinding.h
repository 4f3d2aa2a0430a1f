// One parameter adapter bound to a model's observer: the model holds a reference and is told of
// every change; unbinding detaches and lets the adapter go.
#pragma once

#include <cstdint>

#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"

namespace UICSew {

class CSewAdapterBinding {
public:
    void bind(UICI::CUIParameters* parameters, std::int32_t id, UIF::CUIFModelCB* observer)
    {
        if (m_adapter != nullptr || parameters == nullptr) return;
        m_adapter = parameters->getParamAdapter(id);
        if (m_adapter == nullptr) return;
        m_adapter->addRef();
        m_adapter->attach(observer);
    }
    void unbind(UIF::CUIFModelCB* observer)
    {
        if (m_adapter == nullptr) return;
        m_adapter->detach(observer);
        UICI::CUIParamAdapter* adapter = m_adapter;
        m_adapter = nullptr;
        adapter->release();
    }
    UICI::CUIParamAdapter* get() const { return m_adapter; }
    bool visible() const { return m_adapter != nullptr && m_adapter->isVisible(); }

private:
    UICI::CUIParamAdapter* m_adapter = nullptr;
};

}  // namespace UICSew
