// Helpers of the UI framework tests: an observer that records its calls and can run code when
// notified.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/UIF/CUIFModel.h"

namespace uif_testing {

class Observer : public UIF::CUIFModelCB {
public:
    explicit Observer(std::vector<std::string>* log = nullptr, std::string name = {}) : m_log(log), m_name(std::move(name)) {}
    void onModelChanged() override
    {
        ++calls;
        if (m_log) m_log->push_back(m_name);
        if (onChange) onChange();
    }
    int calls = 0;
    std::function<void()> onChange;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

}  // namespace uif_testing
