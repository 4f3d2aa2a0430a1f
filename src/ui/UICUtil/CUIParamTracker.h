// The parameter tracker of the system-mode window: one track per tracking parameter (a long or
// double vector whose name begins with "TR_"), each switched on and off by setValue with its
// index. A panel that shows the tracker's picture gets the enabled tracks drawn as polylines in
// one common value range, each in the colour of its id modulo 5, with its name and range as a
// right-aligned label; other widgets get nothing. An enabled track redraws on every change of
// its parameter.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {
class CUIFWidget;
}

namespace UICUtil {

class CUIParamTracker : public UIF::CUIFValueModel {
public:
    // Inset of the plot area in the widget: left, top, right, bottom.
    static constexpr std::int32_t kInsetSide = 15;
    static constexpr std::int32_t kInsetTop = 30;
    static constexpr std::int32_t kLabelMargin = 4;

    class CTrack : public UIF::CUIFDefaultPresentationModel,
                   public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
    public:
        CTrack(std::int32_t id, UIF::CUIFColor colour, CUIParamTracker* tracker);

        UIF::IUIFTextProvider* getValueTextProvider() override;
        bool isSelected() override { return m_enabled; }
        // Listens to the parameter while enabled.
        void setEnabled(bool enabled) override;
        bool isEnabledTrack() const { return m_enabled; }
        std::int32_t getId() const { return m_id; }
        const std::string& getName() const { return m_name; }
        const UIF::CUIFColor& getColor() const { return m_colour; }
        // Widens [min, max] (0 and 1 to start with) to the values of a vector of 2 or more.
        void getRange(double& min, double& max) const;
        // The polyline and the label of the i-th enabled track in the common range.
        void draw(UIF::CUIFWidget* widget, std::int32_t i, double min, double max);
        void receive(const PARI::CMsgPARParameterChanged& message) override;
        // For the tracker's end: a track kept by others draws and notifies nothing more.
        void clearTracker() { m_tracker = nullptr; }

    private:
        UIF::CUIFColor m_colour;
        bool m_enabled = false;
        std::int32_t m_id;
        std::string m_name;
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_provider;
        CUIParamTracker* m_tracker;
    };

    // Draws nothing of its own, so that drawing calls drawEmpty, which draws the tracks.
    class CDrawer : public UIF::IUIFBitmapProvider {
    public:
        explicit CDrawer(CUIParamTracker* tracker) : m_tracker(tracker) {}
        PegBitmap* getBitmap() override { return nullptr; }
        void drawEmpty(PegThing* thing) override;
        void clearTracker() { m_tracker = nullptr; }

    private:
        CUIParamTracker* m_tracker;
    };

    // The track colour of an id.
    static UIF::CUIFColor colorOf(std::int32_t id);

    CUIParamTracker();
    ~CUIParamTracker() override;

    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    float getMin() override { return 0.0f; }
    float getMax() override { return static_cast<float>(m_tracks.size()) - 1.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    // Toggles the track of the index, then notifies.
    void setValue(float value) override;
    virtual void drawTracks(UIF::CUIFWidget* widget);

    std::size_t getTrackCount() const { return m_tracks.size(); }
    CTrack* getTrack(std::size_t index) const { return m_tracks.at(index).get(); }

private:
    MMU::CRcPtr<CDrawer> m_drawer;
    std::vector<MMU::CRcPtr<CTrack>> m_tracks;
};

}  // namespace UICUtil
