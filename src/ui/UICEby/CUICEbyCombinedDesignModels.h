// The small models, providers and actions through which the embroidery screens show and change
// the combined design: sizes and stitching time of the selected design, the design and
// stop-layer selectors, the two selection modes, button states, the current stop layer's
// thread, a drawer that paints the combination into a widget, and delete, clone and reset.
// Each reads what it shows from its owner when asked and forwards every change to it; update
// reformats its text and tells its observers. Window thread only.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UIF/CUIFColorBitmapProvider.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICEby {

// The part every nested model shares: the owner, never counted (a null one is a failed check).
class CUICEbyOwned {
public:
    explicit CUICEbyOwned(CUICEbyCombinedDesign* owner);
    CUICEbyCombinedDesign& owner() const { return *m_owner; }

private:
    CUICEbyCombinedDesign* m_owner;
};

class CUICEbyCombinedDesign::CDrawer : public UIF::IUIFBitmapProvider, public CUICEbyOwned {
public:
    using CUICEbyOwned::CUICEbyOwned;
    PegBitmap* getBitmap() override { return nullptr; }
    // The selected design fitted into the widget, the others around it.
    void drawEmpty(PegThing* widget) override;
};

// A text presentation model that shows its own buffer.
template <std::size_t Size>
class TBufferTextModel : public UIF::CUIFSimpleTextPresentationModel,
                         public CUICEbyCombinedDesign::INestedModel,
                         public CUICEbyOwned {
public:
    explicit TBufferTextModel(CUICEbyCombinedDesign* owner) : UIF::CUIFSimpleTextPresentationModel(m_text, false), CUICEbyOwned(owner) {}
    const char* getText() const { return m_text; }

protected:
    char m_text[Size] = {};
};

class CUICEbyCombinedDesign::CModelDesignWidth : public TBufferTextModel<20> {
public:
    using TBufferTextModel::TBufferTextModel;
    void update() override;
};

class CUICEbyCombinedDesign::CModelDesignHeight : public TBufferTextModel<20> {
public:
    using TBufferTextModel::TBufferTextModel;
    void update() override;
};

class CUICEbyCombinedDesign::CModelDesignExtent : public TBufferTextModel<32> {
public:
    using TBufferTextModel::TBufferTextModel;
    void update() override;
};

class CUICEbyCombinedDesign::CModelStitchingTime : public TBufferTextModel<20> {
public:
    using TBufferTextModel::TBufferTextModel;
    void update() override;
};

class CUICEbyCombinedDesign::CModelCurrentStopLayerThreadCode : public TBufferTextModel<52> {
public:
    using TBufferTextModel::TBufferTextModel;
    void update() override;
};

// Also announces the cutting tool of the current stop layer (parameter 495) through a change
// request, so that the parameter store holds what others are told; a 0 it asked for and that
// has not come back yet is not asked for again.
class CUICEbyCombinedDesign::CModelCurrentStopLayerThreadBrand : public TBufferTextModel<52>,
                                                                 public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    using TBufferTextModel::TBufferTextModel;
    void update() override;
    // Announces 0 unless the last value of 495 is 0 or less.
    void resetCuttingTool();

private:
    void announce(std::int32_t tool);

    // The last tool asked for; -1 before the first request.
    std::int32_t m_requested = -1;
};

// A value model with a text buffer shown through a provider made on the first request.
template <std::size_t Size>
class TBufferValueModel : public UIF::CUIFValueModel, public CUICEbyCombinedDesign::INestedModel, public CUICEbyOwned {
public:
    using CUICEbyOwned::CUICEbyOwned;
    UIF::IUIFTextProvider* getValueTextProvider() override
    {
        if (m_provider.isNull()) m_provider = new UIF::CUIFSimpleTextProvider(m_text, false);
        return m_provider.get();
    }
    const char* getText() const { return m_text; }

protected:
    char m_text[Size] = {};
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_provider;
};

class CUICEbyCombinedDesign::CModelDesignSelector : public TBufferValueModel<20> {
public:
    class CModelIsLetteringDesign : public UIF::CUIFPresentationModel, public CUICEbyOwned {
    public:
        using CUICEbyOwned::CUICEbyOwned;
        bool isVisible() override;
    };

    explicit CModelDesignSelector(CUICEbyCombinedDesign* owner);
    float getValue() override;
    float getMin() override { return -1.0F; }
    float getMax() override;
    bool isSelected() override;
    bool isVisible() override;
    void setValue(float value) override;
    void update() override;
    CModelIsLetteringDesign* getIsLetteringDesignModel() const { return m_lettering.get(); }

private:
    MMU::CRcPtr<CModelIsLetteringDesign> m_lettering;
};

class CUICEbyCombinedDesign::CModelStopLayerSelector : public TBufferValueModel<20> {
public:
    class CModelColor : public UIF::CUIFValueModel, public CUICEbyOwned {
    public:
        CModelColor(CUICEbyCombinedDesign* owner, std::int32_t index) : CUICEbyOwned(owner), m_index(index) {}
        float getValue() override;
        float getMax() override { return 9.0F; }
        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        UIF::IUIFTextProvider* getValueTextProvider() override;
        bool isSelected() override;

    private:
        std::int32_t m_index;
        MMU::CRcPtr<UIF::CUIFColorBitmapProvider> m_swatch;
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_number;
    };
    class CModelStopLayerType : public UIF::CUIFValueModel, public CUICEbyOwned {
    public:
        using CUICEbyOwned::CUICEbyOwned;
        float getValue() override;
        float getMax() override { return 100.0F; }
    };
    class CModelBrightColor : public UIF::CUIFValueModel, public CUICEbyOwned {
    public:
        using CUICEbyOwned::CUICEbyOwned;
        float getValue() override;
        float getMax() override { return 1.0F; }
    };

    using TBufferValueModel::TBufferValueModel;
    float getValue() override;
    float getMax() override;
    bool isSelected() override { return false; }
    // A new model for each call; the caller takes it.
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    UIF::IUIFTextProvider* getValueTextProvider() override;
    void setValue(float value) override;
    void update() override;
    CModelStopLayerType* getStopLayerTypeModel();
    CModelBrightColor* getBrightColorModel();

private:
    MMU::CRcPtr<CModelBrightColor> m_bright;
    MMU::CRcPtr<CModelStopLayerType> m_type;
};

class CUICEbyCombinedDesign::CModelStopLayerMode : public TBufferValueModel<20> {
public:
    using TBufferValueModel::TBufferValueModel;
    float getValue() override;
    float getMax() override { return 1.0F; }
    bool isSelected() override;
    void setValue(float value) override;
    void update() override;
};

class CUICEbyCombinedDesign::CModelHoopPosMode : public UIF::CUIFValueModel, public INestedModel, public CUICEbyOwned {
public:
    using CUICEbyOwned::CUICEbyOwned;
    float getValue() override;
    float getMax() override { return 1.0F; }
    bool isSelected() override;
    void setValue(float value) override;
    void update() override { notifyAll(); }
};

// A presentation model that only tells its observers.
class CUICEbyNotifyingModel : public UIF::CUIFPresentationModel, public CUICEbyCombinedDesign::INestedModel, public CUICEbyOwned {
public:
    using CUICEbyOwned::CUICEbyOwned;
    void update() override { notifyAll(); }
};

class CUICEbyCombinedDesign::CModelCanDeleteSelectedDesign : public CUICEbyNotifyingModel {
public:
    using CUICEbyNotifyingModel::CUICEbyNotifyingModel;
    bool isEnabled() override { return owner().canDeleteSelectedDesign(); }
    bool isVisible() override { return owner().canDeleteSelectedDesign(); }
};

class CUICEbyCombinedDesign::CModelCanCloneSelectedDesign : public CUICEbyNotifyingModel {
public:
    using CUICEbyNotifyingModel::CUICEbyNotifyingModel;
    bool isEnabled() override { return owner().canCloneSelectedDesign(); }
    bool isVisible() override { return owner().canCloneSelectedDesign(); }
};

class CUICEbyCombinedDesign::CModelHasDesign : public CUICEbyNotifyingModel {
public:
    using CUICEbyNotifyingModel::CUICEbyNotifyingModel;
    bool isVisible() override { return !owner().isEmpty(); }
};

class CUICEbyCombinedDesign::CModelHasMultipleStopLayers : public CUICEbyNotifyingModel {
public:
    using CUICEbyNotifyingModel::CUICEbyNotifyingModel;
    bool isEnabled() override { return owner().getStopLayerCount() > 1; }
    bool isVisible() override { return owner().getStopLayerCount() > 1; }
};

class CUICEbyCombinedDesign::CModelCurrentStopLayerThreadColor : public CUICEbyNotifyingModel {
public:
    using CUICEbyNotifyingModel::CUICEbyNotifyingModel;
    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    void update() override;

private:
    void refreshSwatch();
    MMU::CRcPtr<UIF::CUIFColorBitmapProvider> m_swatch;
};

class CUICEbyCombinedDesign::CActionDeleteSelectedDesign : public UICI::IUIAction, public CUICEbyOwned {
public:
    using CUICEbyOwned::CUICEbyOwned;
    using UICI::IUIAction::execute;
    void execute(float) override { owner().deleteSelectedDesign(); }
};

class CUICEbyCombinedDesign::CActionCloneSelectedDesign : public UICI::IUIAction, public CUICEbyOwned {
public:
    using CUICEbyOwned::CUICEbyOwned;
    using UICI::IUIAction::execute;
    void execute(float) override { owner().cloneSelectedDesign(); }
};

class CUICEbyCombinedDesign::CActionResetTransformations : public UICI::IUIAction, public CUICEbyOwned {
public:
    using CUICEbyOwned::CUICEbyOwned;
    using UICI::IUIAction::execute;
    void execute(float) override;
};

}  // namespace UICEby
