// The signal tracks: a small logic analyser of the simulator that records the values of ten
// emulator items over time (hand wheel, the wheel item, the motor axes of thread tension,
// needle position, the two feed directions and the upper feed, the needle-bar magnet, the
// main-motor brake and the main-drive speed) and draws them as curves one above the other, each
// in its colour with its label at the right.
//
// CUICSimTrackMgr is a value model: a list widget shows one row per track (getItemModel; the row
// is selected while its track is visible) and a panel bound to it gets the visible tracks drawn
// by its painter. setValue with a track's index flips that track's visibility, which is stored
// in the registry ("Software\Halvorn\Qel\UICSimVX1\Track\<label>", value "Visible", a 32-bit
// 0 or 1; anything else reads as the default, visible for "Wheel" only); a negative value
// toggles the history cut: the first cuts every track to the last 4 s (never below the oldest
// sample), the next keeps only each track's newest sample, stamped now.
//
// Each track keeps at most 5000 samples (time stamp in milliseconds, value) from the pool
// "Simulation CTrack::CHistory" of 50,000 blocks, enough for ten full tracks. A sample of a
// visible track marks the manager dirty; a 200 ms timer repaints a dirty manager.
//
// Built on the window thread, to which the timer and the tracks' receivers are bound.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CUntypedMemPool.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {
class CUIFWidget;
}

namespace UICSim {

class CUICSimTrackMgr : public UIF::CUIFValueModel, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kRepaintMs = 200;
    static constexpr std::uint32_t kHistoryCutMs = 4000;
    static constexpr const char* kRegistryKey = "Software\\Halvorn\\Qel\\UICSimVX1\\Track\\";
    static constexpr const char* kVisibleValue = "Visible";

    class CTrack;
    class CDrawer;

    CUICSimTrackMgr();
    ~CUICSimTrackMgr() override;

    UIF::IUIFBitmapProvider* getBitmapProvider() override;
    float getDefault() override { return -1.0f; }
    float getMin() override { return 0.0f; }
    float getMax() override { return static_cast<float>(m_tracks.size()) - 1.0f; }
    // The track of the row (truncated); none outside the list.
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    // Below 0 the history toggle, else the track's visibility flips; then notifies.
    void setValue(float value) override;

    void onTimer();
    void receive(const MSGI::CMsgTimer&) override { onTimer(); }
    void setDirty() { m_dirty = true; }
    bool isDirty() const { return m_dirty; }
    bool isTrimmed() const { return m_trimmed; }
    // The oldest and the newest sample time over all tracks that hold samples.
    bool getTimeRange(std::uint32_t& first, std::uint32_t& last) const;
    void trimAll(std::uint32_t time);
    void drawAll(UIF::CUIFWidget* widget);

    std::size_t getTrackCount() const { return m_tracks.size(); }
    CTrack* getTrack(std::size_t index) const { return m_tracks.at(index).get(); }

private:
    void addTrack(CTrack* track);
    void toggleHistory();
    CTrack* trackAt(float value) const;

    bool m_dirty = true;
    bool m_trimmed = false;
    MMU::CRcPtr<CDrawer> m_painter;
    std::vector<MMU::CRcPtr<CTrack>> m_tracks;
};

class CUICSimTrackMgr::CTrack : public PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedReceiver,
                                public PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver,
                                public UIF::CUIFDefaultPresentationModel {
public:
    static constexpr std::size_t kMaxSamples = 5000;
    // Consecutive samples of an angular track closer than this are joined straight.
    static constexpr std::uint32_t kJoinMs = 500;

    struct CHistory {
        std::uint32_t time;
        double value;

        static constexpr std::uint32_t kPoolBlocks = 50000;
        static void* operator new(std::size_t size);
        static void operator delete(void* block);
        static MMU::CUntypedMemPool& getPool();
    };

    // Reads the visibility from the registry and starts recording the item.
    CTrack(const std::string& itemName, bool angular, const UIF::CUIFColor& colour, const std::string& label,
           CUICSimTrackMgr* manager, double minimum, double maximum);
    ~CTrack() override;

    UIF::IUIFTextProvider* getValueTextProvider() override;
    bool isSelected() override { return m_visible; }

    void onItemValueChanged(const PFEI::CMsgPFEItemValueChanged& message);
    void onItemInitialized(const PFEI::CMsgPFEItemInitialized& message);
    using PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver::receive;
    void receive(const PFEI::CMsgPFEItemValueChanged& message) override { onItemValueChanged(message); }
    void receive(const PFEI::CMsgPFEItemInitialized& message) override { onItemInitialized(message); }

    void addSample(double value, std::uint32_t time);
    // Drops the samples older than the time, keeping at least one; 0 keeps only the newest.
    // A single sample left is stamped now.
    void trim(std::uint32_t time);
    void clearHistory();
    bool getTimeRange(std::uint32_t& oldest, std::uint32_t& newest) const;
    // Whether the track is drawn (its row's selected flag); apart from the presentation
    // model's own visible flag, which keeps its default.
    bool isTrackVisible() const { return m_visible; }
    // Stores the visibility in the registry.
    void setTrackVisible(bool visible);
    void draw(UIF::CUIFWidget* widget, std::uint32_t first, std::uint32_t last, std::int32_t row);

    const std::string& getLabel() const { return m_label; }
    const std::string& getItemName() const { return m_itemName; }
    bool isAngular() const { return m_angular; }
    const UIF::CUIFColor& getColour() const { return m_colour; }
    std::size_t getCount() const { return m_samples.size(); }
    const std::deque<CHistory*>& getSamples() const { return m_samples; }
    // For the manager's end: a track kept by others marks nothing more.
    void forgetManager() { m_manager = nullptr; }

    static std::string registryKey(const std::string& label) { return kRegistryKey + label; }

private:
    void dropOldest();

    UIF::CUIFColor m_colour;
    bool m_angular;
    bool m_visible;
    std::string m_itemName;
    double m_maximum;
    double m_minimum;
    std::string m_label;
    std::deque<CHistory*> m_samples;
    CUICSimTrackMgr* m_manager;
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_labelText;
};

// Supplies no picture, so that a widget drawing it calls drawEmpty, which draws the tracks.
class CUICSimTrackMgr::CDrawer : public UIF::IUIFBitmapProvider {
public:
    explicit CDrawer(CUICSimTrackMgr* manager) : m_manager(manager) {}
    PegBitmap* getBitmap() override { return nullptr; }
    void drawEmpty(PegThing* thing) override;
    void forgetManager() { m_manager = nullptr; }

private:
    CUICSimTrackMgr* m_manager;
};

}  // namespace UICSim
