// The observer behind the simulator's fabric view, which the simulation application owns for
// the whole run and the simulator window binds through CUISimWin. It follows seven emulator
// items (the feed dog's three axes, the needle bar, the needle's sideways position, the
// fabric's position) and the embroidery hoop's position, and records a stitch each time the
// needle goes into the fabric: the fabric's travel since the stitch before and where the needle
// stood. At most the newest 800 stitches are kept. The fabric model's painter draws them where
// they lie on the fabric, with the thread to the needle and the needle's mark; the three
// pointer actions drag the fabric while the needle is up and measure between two clicks.
//
// Dragging sends the fabric's target position: the position at the press plus every step of
// the drag so far, so a drag faster than the emulator's answers loses nothing.
//
// Built on the window thread, to which its receivers are bound; no lock is taken.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "framework/MMU/CRcPtr.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionPosCB.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICSim {

class CSimFabricObserver : public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender,
                           public EBYI::CMsgEBYHoopStatus::CMsgEBYHoopStatusReceiver {
public:
    static constexpr std::size_t kMaxStitches = 800;
    // Pixels per feed unit without a widget scale.
    static constexpr float kDefaultScale = 9.0f;
    // Fabric units per dragged pixel.
    static constexpr double kDragFactor = 0.00016666666666666666;
    static constexpr std::uint32_t kThreadColour = 0x00FF00;
    static constexpr std::uint32_t kMarkerFrameColour = 0x0000BF;
    static constexpr std::uint32_t kMeasureColour = 0x0000BF;

    // One stitch: the fabric's travel since the stitch before and the needle position, in
    // feed units.
    struct CStitch {
        float dx;
        float needle;
        float dy;
    };

    // The value model of the fabric widget: any value set clears the fabric.
    class CFabric : public UIF::CUIFValueModel {
    public:
        // Paints the stitches on the widget (no picture of its own).
        class CDrawer : public UIF::IUIFBitmapProvider {
        public:
            explicit CDrawer(CSimFabricObserver* observer) : m_observer(observer) {}
            PegBitmap* getBitmap() override { return nullptr; }
            void drawEmpty(PegThing* thing) override;
            void forgetObserver() { m_observer = nullptr; }

            // Class-wide, both on at the start: dark stitches (black lines and white points,
            // else white lines and black points) and the measuring overlay.
            static void setDarkStitches(bool on);
            static void setMeasuringOverlay(bool on);
            static bool hasDarkStitches();
            static bool hasMeasuringOverlay();

        private:
            CSimFabricObserver* m_observer;
        };

        explicit CFabric(CSimFabricObserver* observer) : m_observer(observer) {}
        ~CFabric() override;
        float getMax() override { return 1.0f; }
        float getMin() override { return 0.0f; }
        // Clears the fabric, whatever the value.
        void setValue(float value) override;
        // The painter, made on the first call.
        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        CSimFabricObserver* getObserver() const { return m_observer; }
        void forgetObserver();
        void changed() { notifyAll(); }

    private:
        CSimFabricObserver* m_observer;
        MMU::CRcPtr<CDrawer> m_drawer;
    };

    class CActionLBPressed : public UIF::IUIFActionPosCB {
    public:
        explicit CActionLBPressed(CSimFabricObserver* observer) : m_observer(observer) {}
        void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;
        CSimFabricObserver* m_observer;
    };
    class CActionLBReleased : public UIF::IUIFActionPosCB {
    public:
        explicit CActionLBReleased(CSimFabricObserver* observer) : m_observer(observer) {}
        void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;
        CSimFabricObserver* m_observer;
    };
    class CActionPointerMoved : public UIF::IUIFActionPosCB {
    public:
        explicit CActionPointerMoved(CSimFabricObserver* observer) : m_observer(observer) {}
        void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;
        CSimFabricObserver* m_observer;
    };

    // Follows one item for the observer.
    class CPFEObserver : public PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedReceiver,
                         public PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver {
    public:
        CPFEObserver(CSimFabricObserver* observer, std::int32_t index);
        ~CPFEObserver() override;
        using PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver::receive;
        void receive(const PFEI::CMsgPFEItemInitialized& message) override;
        void receive(const PFEI::CMsgPFEItemValueChanged& message) override;
        const std::string& getItemName() const { return m_itemName; }

    private:
        CSimFabricObserver* m_observer;
        std::int32_t m_index;
        std::string m_itemName;
    };

    // The items by index.
    static const char* itemName(std::int32_t index);

    CSimFabricObserver();
    ~CSimFabricObserver() override;
    CSimFabricObserver(const CSimFabricObserver&) = delete;
    CSimFabricObserver& operator=(const CSimFabricObserver&) = delete;

    // Made on the first call, the same one afterwards.
    CFabric* getModelFabric();
    CActionLBPressed* getActionLBPressed() { return m_pressed.get(); }
    CActionLBReleased* getActionLBReleased() { return m_released.get(); }
    CActionPointerMoved* getActionPointerMoved() { return m_moved.get(); }

    void onItemInitialized(std::int32_t index, double value);
    void onItemValue(std::int32_t index, double value);
    void receive(const EBYI::CMsgEBYHoopStatus& message) override;

    // Screen coordinates.
    void onPointerDown(std::int32_t x, std::int32_t y);
    void onPointerUp();
    void onPointerMove(std::int32_t x, std::int32_t y);

    // Deletes the stitches and the measuring points; the model (if made) notifies.
    void clear();
    bool isNeedleUp() const { return !m_needleDown; }
    float getNeedlePosition() const { return static_cast<float>(m_needlePosition); }
    // True when both points are set.
    bool getMeasure(std::int32_t& firstX, std::int32_t& firstY, std::int32_t& secondX, std::int32_t& secondY) const;
    // Newest first.
    const std::deque<CStitch>& getStitches() const { return m_stitches; }

private:
    void recordStitch();
    void notifyModel();
    void moveFabric(std::int32_t index, double value);
    bool firstSet() const { return m_firstX != 0 || m_firstY != 0; }
    bool secondSet() const { return m_secondX != 0 || m_secondY != 0; }

    bool m_needleDown = false;
    double m_fabricX = 0.0;
    double m_fabricY = 0.0;
    double m_feedX = 0.0;
    double m_feedY = 0.0;
    double m_feedZ = 0.0;
    double m_hoopX = 0.0;
    double m_hoopY = 0.0;
    double m_travelX = 0.0;
    double m_travelY = 0.0;
    double m_hoopTravelX = 0.0;
    double m_hoopTravelY = 0.0;
    double m_needlePosition = 0.0;
    std::int32_t m_lastPointerX = 0;
    std::int32_t m_lastPointerY = 0;
    // The drag's target position.
    double m_targetX = 0.0;
    double m_targetY = 0.0;
    bool m_pointerDown = false;
    std::int32_t m_firstX = 0;
    std::int32_t m_firstY = 0;
    std::int32_t m_secondX = 0;
    std::int32_t m_secondY = 0;
    bool m_secondFixed = false;
    MMU::CRcPtr<CActionLBPressed> m_pressed;
    MMU::CRcPtr<CActionLBReleased> m_released;
    MMU::CRcPtr<CActionPointerMoved> m_moved;
    MMU::CRcPtr<CFabric> m_fabric;
    std::vector<std::unique_ptr<CPFEObserver>> m_items;
    std::deque<CStitch> m_stitches;
};

}  // namespace UICSim
