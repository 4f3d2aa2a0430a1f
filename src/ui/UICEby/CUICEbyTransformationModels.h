// The value models through which screens edit one transformation kind of the selected design,
// at once (immediate) or pending until the apply action applies or discards every pending
// value together; and the model that tells whether the selected design is transformed at all.
// Models of one kind share one pending value. Window thread only: the shared list, values and
// applying flag take no lock.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICEby {

class CUICEbyCombinedDesign::CModelDesignTransformation : public UIF::CUIFValueModel, public IUIEbyDesignCB {
public:
    static constexpr std::int32_t kKinds = 23;

    class CActionApply : public UICI::IUIAction {
    public:
        explicit CActionApply(bool apply) : m_apply(apply) {}
        using UICI::IUIAction::execute;
        void execute(float) override { applyAll(m_apply); }

    private:
        bool m_apply;
    };

    // A null owner is a failed check; the owner is counted while the model lives.
    CModelDesignTransformation(CUICEbyCombinedDesign* owner, std::int32_t kind, bool immediate);
    ~CModelDesignTransformation() override;

    // The selected design's value of the kind (0 without an entry).
    float getCurrentValue() const;
    float getValue() override;
    void setValue(float value) override;
    float getDefault() override;
    float getMin() override;
    float getMax() override;
    bool isEnabled() override;
    bool isSelected() override;
    bool isVisible() override { return true; }
    UIF::IUIFTextProvider* getValueTextProvider() override;
    void designChanged(bool geometry, std::int32_t reason) override;

    void applyPending(bool apply);
    static void applyAll(bool apply);
    static CActionApply* createApplyAction(bool apply) { return new CActionApply(apply); }
    static float getPendingValue(std::int32_t kind);

    std::int32_t getKind() const { return m_kind; }
    bool isPending() const { return m_pending; }
    const char* getText() const { return m_text; }

private:
    void formatText();
    void reload();

    bool m_immediate;
    bool m_pending = false;
    std::int32_t m_kind;
    char m_text[20] = {};
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_provider;
    CUICEbyCombinedDesign* m_owner;
};

class CUICEbyCombinedDesign::CModelSelectedDesignChanged : public UIF::CUIFPresentationModel, public IUIEbyDesignCB {
public:
    // A null owner is a failed check; the owner is not counted.
    explicit CModelSelectedDesignChanged(CUICEbyCombinedDesign* owner);
    ~CModelSelectedDesignChanged() override;

    bool isSelected() override { return m_transformed; }
    void designChanged(bool geometry, std::int32_t reason) override;
    // Whether the flag changed.
    bool refresh();

private:
    bool m_transformed = false;
    CUICEbyCombinedDesign* m_owner;
};

}  // namespace UICEby
