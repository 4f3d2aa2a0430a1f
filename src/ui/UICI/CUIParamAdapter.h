// The value model of one machine parameter, as widgets show and change it: the value (TEMP
// falling back to USER and DEFAULT), default, minimum and maximum as numbers, the value as
// display text by rules fixed per parameter number, the presentation flags (active, enabled,
// modified as selected, visible) from the value and a few related parameters, and setValue,
// which turns a widget's number into a change request of the parameter's type, stepped,
// wrapped and clamped. The adapter's value changes only when the parameter's announcement comes
// back through its owner, the parameter set that made it (CUIParameters).
//
// An adapter without owner (made on its own, or left by its set) keeps its last values, ignores
// setValue and reads every related parameter as without value. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace UICI {

class CUIParameters;

// What the parameter set knows of its adapters.
class CUIParameterCB {
public:
    virtual ~CUIParameterCB();
    virtual std::int32_t getParamId() = 0;
    virtual void onParameterChanged(MMU::CRcPtrConst<PARI::CParameter> parameter) = 0;

    CUIParameters* getOwner() const { return m_owner; }
    void setOwner(CUIParameters* owner) { m_owner = owner; }

private:
    CUIParameters* m_owner = nullptr;
};

class CUIParamAdapter : public CUIParameterCB, public UIF::CUIFValueModel {
public:
    // The display text of the adapter's value, formatted again only after a change.
    class CValueTextProvider : public UIF::IUIFTextProvider {
    public:
        // A failed check without an adapter; the adapter is not counted (it holds the provider).
        explicit CValueTextProvider(CUIParamAdapter* adapter);
        const char* getText() override;
        void setDirty() { m_dirty = true; }

    private:
        CUIParamAdapter* m_adapter;
        bool m_dirty = true;
        // Grows only; 20 bytes at first.
        std::vector<char> m_buffer = std::vector<char>(20, '\0');
    };

    explicit CUIParamAdapter(std::int32_t id);
    explicit CUIParamAdapter(MMU::CRcPtrConst<PARI::CParameter> parameter);
    // Leaves its owner, which then stops listening to the id.
    ~CUIParamAdapter() override;

    std::int32_t getParamId() override { return m_id; }
    // Keeps the parameter and notifies the observers.
    void onParameterChanged(MMU::CRcPtrConst<PARI::CParameter> parameter) override;
    const MMU::CRcPtrConst<PARI::CParameter>& getParameter() const { return m_parameter; }

    float getDefault() override;
    float getMax() override;
    float getMin() override;
    float getValue() override;
    float getNumericValue() override { return getValue(); }
    void setValue(float value) override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    bool isActive() override;
    bool isEnabled() override;
    bool isSelected() override;
    bool isVisible() override;

    // The display text of the current value (as the text provider shows it).
    std::string formatValue();

private:
    // The value, or null when there is no parameter or no value.
    const PARI::CVariant* value() const;
    bool hasValue() const { return value() != nullptr; }
    // The value read as float (0 when it is not a bool, long or float).
    float number() const;
    // The related parameter's value through the owner, or null.
    const PARI::CVariant* related(std::int32_t id, MMU::CRcPtrConst<PARI::CParameter>& holder) const;
    bool relatedFlagIs(std::int32_t id, bool flag) const;
    std::string formatLong(std::int32_t number);
    std::string formatFloat(float number);

    MMU::CRcPtrConst<PARI::CParameter> m_parameter;
    std::int32_t m_id;
    MMU::CRcPtr<CValueTextProvider> m_textProvider;
};

}  // namespace UICI
