// The value model through which a simulator widget follows one operating item of the platform
// emulator: it shows the value, display factor and range that the emulator reports and turns a
// value set on it into a change request, so the shown value changes only when the emulator
// answers. The range is taken from the item's description only while it is still 0..1 (a
// widget that set its own range first keeps it); a description with factor 0 (an input side)
// is ignored. Selected while the value differs from the default.
//
// Made with the angle flag it also paints itself as a dial pointer (CAngleDrawer, DialPointer.h):
// up at the default value, turning anticlockwise one full turn per 1.0.
//
// Each widget gets a model of its own. Built on the window thread, to which its receivers are
// bound; reference counted like every model.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICSim {

class CUICSimModelPFEItem : public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender,
                            public PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedReceiver,
                            public UIF::CUIFDefaultValueModel,
                            public PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver {
public:
    class CAngleDrawer : public UIF::IUIFBitmapProvider {
    public:
        // A failed check without a model.
        explicit CAngleDrawer(CUICSimModelPFEItem* model);
        PegBitmap* getBitmap() override { return nullptr; }
        // The pointer on the widget's client rectangle; nothing without a widget.
        void drawEmpty(PegThing* thing) override;
        // For the model's end: a painter kept by others draws nothing more.
        void forgetModel() { m_model = nullptr; }

    private:
        CUICSimModelPFEItem* m_model;
    };

    CUICSimModelPFEItem(const std::string& itemName, std::int32_t angleFlag);
    ~CUICSimModelPFEItem() override;

    // With the angle flag the painter, made on the first call; otherwise none.
    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    // The value times the display factor.
    float getNumericValue() override;
    float getValue() override { return static_cast<float>(m_value); }
    bool isSelected() override { return getValue() != getDefault(); }
    float getMin() override { return m_min; }
    float getMax() override { return m_max; }
    // Store and notify when the bound changes.
    void setMin(float value) override;
    void setMax(float value) override;
    // Sends the change request and nothing else.
    void setValue(float value) override;

    void onItemInitialized(const PFEI::CMsgPFEItemInitialized& message);
    void onItemValueChanged(const PFEI::CMsgPFEItemValueChanged& message);

    const std::string& getItemName() const { return m_itemName; }
    double getFactor() const { return m_factor; }
    // Whether the emulator has described the item or reported a value of it.
    bool isReported() const { return m_reported; }
    std::int32_t getAngleFlag() const { return m_angleFlag; }

    using PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver::receive;
    void receive(const PFEI::CMsgPFEItemValueChanged& message) override { onItemValueChanged(message); }
    void receive(const PFEI::CMsgPFEItemInitialized& message) override { onItemInitialized(message); }

private:
    double m_factor = 1.0;
    bool m_reported = false;
    std::int32_t m_angleFlag;
    std::string m_itemName;
    double m_value = 0.0;
    float m_min = 0.0f;
    float m_max = 1.0f;
    MMU::CRcPtr<CAngleDrawer> m_painter;
};

}  // namespace UICSim
