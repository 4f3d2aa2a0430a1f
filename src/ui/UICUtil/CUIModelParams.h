// The parameter browser: a list model over all 706 parameters in catalogue (name) order. Each
// entry shows the parameter's name with the number of its live parameter objects and its
// current value, in black while the parameter has a value, dark grey while objects of it live
// without one, light grey otherwise. Choosing an entry opens the text box (layout 5) over a
// copy of the parameter; confirmed, the copy goes out as a change request followed by a save
// request. Nothing is selected. Window thread.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelParams : public UIF::CUIFValueModel,
                       public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                       public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender {
public:
    static constexpr std::int32_t kEntries = 706;
    static constexpr std::int32_t kEditLayout = 5;

    // One entry; follows the announcements of its parameter while it lives.
    class CParamItemModel : public UIF::CUIFDefaultPresentationModel,
                            public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
    public:
        static constexpr std::size_t kValueLength = 30;
        // Beyond this many live objects the label also shows the highest count.
        static constexpr std::int32_t kPlainCountLimit = 100;

        explicit CParamItemModel(std::int32_t id);
        // Off the parameter's list before its parts are taken apart: parameters change on
        // other threads.
        ~CParamItemModel() override { leaveAll(); }

        UIF::IUIFTextProvider* getValueTextProvider() override;
        // The parameter has an announced value.
        bool isEnabled() override;
        // Gives the widget the label and the text colour of the entry's state.
        void customizeWidget(UIF::CUIFWidget* widget) override;
        void receive(const PARI::CMsgPARParameterChanged& message) override;

        std::int32_t getId() const { return m_id; }
        const char* getLabel() const { return m_label; }
        const char* getValueText() const { return m_value; }
        // The label as it stands now: "NAME(live)", or "NAME(live/highest)" once more than 100
        // objects lived at a time.
        void buildLabel();

    private:
        void refreshValue();

        std::int32_t m_id;
        char m_label[96] = {};
        char m_value[kValueLength + 1] = {};
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_labelProvider;
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_valueProvider;
    };

    float getMax() override { return float(kEntries - 1); }
    float getMin() override { return 0.0f; }
    float getValue() override { return -1.0f; }
    float getNumericValue() override { return -1.0f; }
    // A new entry model, the caller's; none outside 0 to 705.
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    // Edits the entry's parameter in the box.
    void setValue(float value) override;

    // The parameter id at a list position, -1 when there is none.
    static std::int32_t idAt(float position);
};

}  // namespace UICUtil
