// A value model's value between two bounds as a bar growing from the left (a wide widget), from
// the bottom (a tall one) or from the bottom-right corner (a square one). Variants: a band from
// the model's default to the value, two pictures sliding along the widget (at the default and
// at the value), a marker widget moved to the value's place. An interactive bar graph sets the
// value from the pointer (a slider). Aspect 0 gives the frame, aspect 2 the bar colours and
// the sliding pictures, aspect 4 the frame while the model is active. With equal bounds the
// range is the model's own.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

class CUIFBarGraph : public CUIFWidget {
public:
    // How close to an end of the long axis a drag that enters with the button held is taken.
    static constexpr int kCaptureMargin = 40;

    CUIFBarGraph(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    CUIFBarGraph(int x, int y, int width, int height, CUIFValueModel* model, std::uint16_t id, std::uint16_t style);
    ~CUIFBarGraph() override;

    static constexpr std::uint16_t kMessagePlaceMarker = CUIFWidget::kMessageFramework + 1;

    int Message(const PegMessage& mesg) override;
    bool TakesPointer() override { return m_interactive || CUIFWidget::TakesPointer(); }
    CUIFWidget* clone() override;
    std::int32_t getStateIndex() override { return kNormal; }
    CUIFPresentationModel* getPresentationModel() override { return m_model.get(); }
    std::int32_t getKind() override { return kBarGraph; }
    void drawBehindContent() override;
    void drawFrame() override;
    virtual void drawBar();
    void onModelChanged() override;

    void setModel(CUIFValueModel* model);
    CUIFValueModel* getModel() const { return m_model.get(); }
    void setInteractive(bool on) { m_interactive = on; }
    void setDefaultBand(bool on) { change(m_band, on); }
    void setAlternateDrawing(bool on) { change(m_alternate, on); }
    void setMarkerId(std::uint16_t id);
    void setShowDefault(bool on) { change(m_showDefault, on); }
    void setRange(float lower, float upper)
    {
        m_lower = lower;
        m_upper = upper;
    }

    // The range (lo, hi) as set, or the model's when the bounds are equal.
    bool range(float& lo, float& hi);
    // The value taken from the pointer position.
    void setValueFromPoint(int x, int y);
    void updateMarker();

private:
    void change(bool& flag, bool on)
    {
        if (flag == on) return;
        flag = on;
        onModelChanged();
    }
    // The ordered range and the shown value clamped into it; false when nothing is drawn.
    bool orderedValue(float& lo, float& hi, float& value);
    void drawBitmaps();
    bool isWide() const { return mReal.Width() > mReal.Height(); }

    bool m_interactive = false;
    bool m_band = false;
    bool m_alternate = false;
    float m_lower = 0;
    std::uint16_t m_markerId = 0;
    bool m_showDefault = false;
    float m_upper = 0;
    MMU::CRcPtr<CUIFValueModel> m_model;
};

}  // namespace UIF
