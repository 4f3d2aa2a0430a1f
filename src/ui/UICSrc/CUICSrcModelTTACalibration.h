// The thread-tension calibration plot of the service screens: the model draws, into the panel
// it is bound to, the factory and the service calibration curves of the tension actuator
// (double vectors 627 TR_TTA_FACTORY in black and 628 TR_TTA_SERVICE in red, one value per
// tension step) scaled into one common range of at least 0 to 1, each labelled
// "<name> (<min>..<max>)" on its own row, and a blue vertical marker at the current thread
// tension 300 QEL_THREAD_TENSION labelled "TTA-Pos: (<stepper position>)". The curves spread
// the tensions 0 to 10 over the width, so the marker stands at tension / 10 of it, limited to
// the plot. As a list the model has one entry per curve; setting a value toggles that curve.
//
// Nothing is cached: every redraw reads the last announced parameters. The contents are made
// at the first customizeWidget; the panel's bitmap provider draws nothing of its own but calls
// back into draw. A thing of the service application (create takes a reference, terminate
// lets the contents and the reference go). Window thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/TTAI/ThreadTensionMessages.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {
class CUIFSimpleTextProvider;
class CUIFWidget;
}  // namespace UIF

namespace UICSrc {

class CUICSrcModelTTACalibration : public UICI::IUIThing, public UIF::CUIFValueModel {
public:
    static constexpr std::int32_t kFactoryCurve = 627;
    static constexpr std::int32_t kServiceCurve = 628;
    static constexpr std::int32_t kThreadTension = 300;
    static constexpr std::int32_t kMargin = 15;
    static constexpr float kHighestTension = 10.0f;
    static constexpr std::size_t kLabelSize = 100;

    // One curve.
    class CTrack : public UIF::CUIFDefaultPresentationModel, public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
    public:
        CTrack(std::int32_t id, const UIF::CUIFColor& colour, CUICSrcModelTTACalibration* owner);
        ~CTrack() override;
        void setShown(bool shown);
        bool isSelected() override { return m_shown; }
        UIF::IUIFTextProvider* getValueTextProvider() override;
        // The range of the curve's values, at least 0 to 1.
        void getRange(double& minimum, double& maximum) const;
        // Nothing without a vector of two values or more.
        virtual void draw(UIF::CUIFWidget* widget, std::int32_t row, double minimum, double maximum, std::int32_t margin);
        void receive(const PARI::CMsgPARParameterChanged& message) override;
        void disown() { m_owner = nullptr; }

    private:
        UIF::CUIFColor m_colour;
        bool m_shown = false;
        std::int32_t m_id;
        std::string m_name;
        CUICSrcModelTTACalibration* m_owner;
        UIF::CUIFSimpleTextProvider* m_text = nullptr;
    };

    // The tension marker.
    class CLine : public UIF::CUIFDefaultPresentationModel,
                  public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                  public TTAI::CMsgTTAStepperStateChanged::CMsgTTAStepperStateChangedReceiver {
    public:
        CLine(std::int32_t id, const UIF::CUIFColor& colour, CUICSrcModelTTACalibration* owner);
        ~CLine() override;
        void setShown(bool shown);
        bool isSelected() override { return m_shown; }
        UIF::IUIFTextProvider* getValueTextProvider() override;
        virtual void draw(UIF::CUIFWidget* widget, std::int32_t row, double minimum, double maximum, std::int32_t margin);
        void receive(const PARI::CMsgPARParameterChanged& message) override;
        void receive(const TTAI::CMsgTTAStepperStateChanged& message) override;
        const std::string& getPositionText() const { return m_position; }
        void disown() { m_owner = nullptr; }

    private:
        void takePosition();

        UIF::CUIFColor m_colour;
        bool m_shown = false;
        std::int32_t m_id;
        std::string m_position;
        std::string m_name;
        CUICSrcModelTTACalibration* m_owner;
        UIF::CUIFSimpleTextProvider* m_text = nullptr;
    };

    class CDrawer : public UIF::IUIFBitmapProvider {
    public:
        explicit CDrawer(CUICSrcModelTTACalibration* owner) : m_owner(owner) {}
        PegBitmap* getBitmap() override { return nullptr; }
        void drawEmpty(PegThing* thing) override;
        void disown() { m_owner = nullptr; }

    private:
        CUICSrcModelTTACalibration* m_owner;
    };

    CUICSrcModelTTACalibration() = default;
    ~CUICSrcModelTTACalibration() override;

    bool create() override;
    void terminate() override;

    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    void customizeWidget(UIF::CUIFWidget* widget) override;
    float getMin() override { return 0.0f; }
    float getMax() override { return float(m_tracks.size()) - 1.0f; }
    float getValue() override { return 0.0f; }
    float getDefault() override { return 0.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    void setValue(float value) override;

    // Draws into a panel; answers the widget's kind (nothing drawn for another kind).
    virtual std::int32_t draw(UIF::CUIFWidget* widget);

    CLine* getLine() const { return m_line; }
    const std::vector<CTrack*>& getTracks() const { return m_tracks; }

private:
    void releaseContents();

    bool m_built = false;
    CDrawer* m_drawer = nullptr;
    CLine* m_line = nullptr;
    std::vector<CTrack*> m_tracks;
};

}  // namespace UICSrc
