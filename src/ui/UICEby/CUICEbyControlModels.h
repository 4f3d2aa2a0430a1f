// The small models through which the embroidery screens show the stitch-out: stitches to
// skip, position and remaining time in the whole design and in the current stop layer, the
// tutorial flag, the progress of a recalculation, the basting-stitch and resequencing
// settings; the callback of the number text and an action that sends a mode. Each reads what
// it shows from the control when asked and turns every change into a call of the control or a
// parameter change request; update reformats its text and tells its observers. The control
// pointer is never counted (a null one is a failed check). Window thread only.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/UEPI/StitchIterators.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICUtil/CUIModelText.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionCB.h"

namespace UEPI {
class IRecalculation;
}

namespace UICEby {

// The part every model shares: the control.
class CUICEbyControlOwned {
public:
    explicit CUICEbyControlOwned(CUICEbyControl* control);
    CUICEbyControl& control() const { return *m_control; }

private:
    CUICEbyControl* m_control;
};

// A value model whose value text is its own buffer, through a provider made on first request.
template <std::size_t Size>
class TControlValueTextModel : public UIF::CUIFValueModel, public CUICEbyControlOwned {
public:
    using CUICEbyControlOwned::CUICEbyControlOwned;
    UIF::IUIFTextProvider* getValueTextProvider() override
    {
        if (m_provider.isNull()) m_provider = MMU::CRcPtr<UIF::CUIFSimpleTextProvider>(new UIF::CUIFSimpleTextProvider(m_text, false));
        return m_provider.get();
    }
    const char* getText() const { return m_text; }

protected:
    char m_text[Size] = {};

private:
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_provider;
};

class CUICEbyControl::CModelSkipStitches : public TControlValueTextModel<20> {
public:
    explicit CModelSkipStitches(CUICEbyControl* control);
    float getValue() override;
    void setValue(float value) override;
    // Backwards to the first stitch and forwards to the last: the design's stitches either way.
    float getMin() override;
    float getMax() override;
    bool isSelected() override { return getValue() != 0.0F; }
    void update();
};

// "%d min.", or "<1 min." for less than a minute.
class CUICEbyControl::CModelTotalRemainingStitchingTime : public UIF::CUIFSimpleTextPresentationModel, public CUICEbyControlOwned {
public:
    explicit CModelTotalRemainingStitchingTime(CUICEbyControl* control);
    const char* getText() const { return m_text; }
    void update();

private:
    char m_text[20] = {};
};

class CUICEbyControl::CModelLayerRemainingStitchingTime : public UIF::CUIFSimpleTextPresentationModel, public CUICEbyControlOwned {
public:
    explicit CModelLayerRemainingStitchingTime(CUICEbyControl* control);
    const char* getText() const { return m_text; }
    void update();

private:
    char m_text[20] = {};
};

// "current / all" over the whole combination; stones counted in a stone layer.
class CUICEbyControl::CModelTotalRemainingStitches : public TControlValueTextModel<32> {
public:
    using TControlValueTextModel::TControlValueTextModel;
    float getValue() override;
    float getMax() override;
    void update();
};

// "current / all" within the stop layer of the current stitch; a bound widget takes the
// layer's thread colour for its frames and fill, with a readable text colour on it.
class CUICEbyControl::CModelLayerRemainingStitches : public TControlValueTextModel<32> {
public:
    using TControlValueTextModel::TControlValueTextModel;
    float getValue() override;
    float getMax() override;
    void customizeWidget(UIF::CUIFWidget* widget) override;
    void update();
};

class CUICEbyControl::CModelTutorialIsActive : public UIF::CUIFValueModel, public CUICEbyControlOwned {
public:
    using CUICEbyControlOwned::CUICEbyControlOwned;
    float getValue() override { return control().isTutorialActive() ? 1.0F : 0.0F; }
    float getMax() override { return 1.0F; }
    // Above 0 toggles the tutorial, else switches it off.
    void setValue(float value) override;
    void update() { notifyAll(); }
};

// The engine's progress callback while the stitches are recalculated; when the engine has
// finished it confirms (done) or escapes (failed) on the control.
class CUICEbyControl::CModelRecalculateStitchesProgress : public UIF::CUIFValueModel,
                                                          public UEPI::IUepProgressCB,
                                                          public CUICEbyControlOwned {
public:
    using CUICEbyControlOwned::CUICEbyControlOwned;
    float getValue() override { return static_cast<float>(m_progress); }
    float getMax() override { return 100.0F; }
    void progressChanged(std::int32_t percent) override;
    void finished(bool success) override;
    void setJob(UEPI::IRecalculation* job) { m_job = job; }
    // Cancels a kept job and forgets it.
    void cancelJob();
    UEPI::IRecalculation* getJob() const { return m_job; }

private:
    std::int32_t m_progress = 0;
    UEPI::IRecalculation* m_job = nullptr;
};

// Parameter 366: 0 none, 1 and 2 the two basting variants (2 around the hoop). A change is a
// request; the control hears of it when the parameter comes back.
class CUICEbyControl::CModelAddBastingStitches : public UIF::CUIFValueModel,
                                                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                                 public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                                                 public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender,
                                                 public CUICEbyControlOwned {
public:
    static constexpr std::int32_t kParameter = 366;

    CModelAddBastingStitches(CUICEbyControl* control, bool subscribe);
    float getValue() override;
    float getMax() override { return 2.0F; }
    void setValue(float value) override;
    bool isSelected() override { return getValue() != 0.0F; }

private:
    void receive(const PARI::CMsgPARParameterChanged& message) override;
};

// Parameter 498 (bool): the colour layers of all designs resequenced into one.
class CUICEbyControl::CModelResequenceColorLayers : public UIF::CUIFValueModel,
                                                    public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                                                    public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                                    public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender,
                                                    public CUICEbyControlOwned {
public:
    static constexpr std::int32_t kParameter = 498;

    CModelResequenceColorLayers(CUICEbyControl* control, bool subscribe);
    float getValue() override;
    float getMax() override { return 1.0F; }
    void setValue(float value) override;
    bool isSelected() override { return getValue() != 0.0F; }
    bool isVisible() override { return m_visible; }
    // Visible only when the combined design can combine its designs.
    void setDefault(float value) override;

private:
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    bool m_visible = true;
};

class CUICEbyControl::CSelectDesignByNumberCB : public UICUtil::CUIModelText::ITextCB, public CUICEbyControlOwned {
public:
    using CUICEbyControlOwned::CUICEbyControlOwned;
    void onValueChanged(float value) override;
    void onValueFinished(float value) override;
};

class CUICEbyControl::CActionSetMode : public UIF::IUIFActionCB, public CUICEbyControlOwned {
public:
    CActionSetMode(CUICEbyControl* control, std::int32_t mode) : CUICEbyControlOwned(control), m_mode(mode) {}
    void execute(PegThing*) override { control().setMode(m_mode); }
    std::int32_t getMode() const { return m_mode; }

private:
    std::int32_t m_mode;
};

}  // namespace UICEby
