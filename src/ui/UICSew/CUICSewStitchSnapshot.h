// The base of every picture of stitches on the display. The derived class knows the stitches
// (getExtent, getStitchPosition, hasSidewayMotion, drawStitches); the base chooses the mapping
// for a widget from the widget's style bits (computeMapping), draws the forbidden needle
// ranges, the 10 mm grid and the finishing pass (draw), draws through a named stitch view
// (drawThroughView) and makes the thumbnails stored with a saved pattern or combination.
//
// A derived value model hands out the drawer as its bitmap provider: a widget showing the
// model calls the drawer's drawEmpty, which draws through the stitch view registered under
// the widget's style name, or else draws the snapshot fitted to the widget. The drawer and the
// extent text hold the snapshot without a reference; a snapshot that goes detaches them, so a
// widget that still holds one draws nothing and reads an empty text.
//
// Process-wide: the stitch area width, the two colours (the finishing pass's background,
// which is also the normal stitch colour, and the fill of the forbidden ranges), and the icon
// per pattern type. Window thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/IUIFBitmapProvider.h"
#include "ui/UIF/IUIFTextProvider.h"
#include "ui/UICI/IUIAction.h"

class PegThing;

namespace MSBI {
class CSewCombinationStitches;
}
namespace PARI {
class CParameter;
}
namespace UIF {
class CUIFWidget;
}

namespace UICSew {

class CStitchMapping;
class CUICSewStitchView;

// An observer of the raw stitches of a new combination.
class ISewStitchSnapshotCB {
public:
    virtual ~ISewStitchSnapshotCB();
    virtual void onNewStitchData(const MMU::CRcPtrConst<MSBI::CSewCombinationStitches>& stitches);
};

class CUICSewStitchSnapshot {
public:
    static constexpr std::uint16_t STYLE_SEWING_VIEW = 0x0001;
    static constexpr std::uint16_t STYLE_FORBIDDEN_RANGE = 0x0002;
    static constexpr std::uint16_t STYLE_SELECTION_BAR = 0x0004;
    static constexpr std::uint16_t STYLE_FIT_LENGTH = 0x0040;
    static constexpr std::uint16_t STYLE_GRID = 0x0080;
    static constexpr std::uint16_t STYLE_REPEAT_PREVIEW = 0x0200;
    static constexpr std::uint16_t STYLE_WIDE_MARGIN = 0x0400;
    static constexpr std::uint16_t STYLE_BALANCE_PREVIEW = 0x0800;
    static constexpr std::uint16_t STYLE_ROTATED = 0x1000;
    static constexpr std::uint16_t STYLE_SINGLE_PASS = 0x2000;
    static constexpr std::uint16_t STYLE_NO_STITCHES = 0x4000;
    static constexpr std::uint16_t STYLE_ROTATED_FIT = 0x8000;

    static constexpr std::int32_t kMinStitchWidth = 5500;
    static constexpr std::int32_t kThumbnailParameter = 44;

    class CDrawer : public UIF::IUIFBitmapProvider {
    public:
        // A failed check without a snapshot.
        explicit CDrawer(CUICSewStitchSnapshot* snapshot);
        PegBitmap* getBitmap() override { return nullptr; }
        void drawEmpty(PegThing* thing) override;
        void detach() { m_snapshot = nullptr; }

    private:
        CUICSewStitchSnapshot* m_snapshot;
    };

    // "WxL": width and length in whole millimetres, rounded half up.
    class CTextProviderExtent : public UIF::IUIFTextProvider {
    public:
        explicit CTextProviderExtent(CUICSewStitchSnapshot* snapshot);
        const char* getText() override;
        void detach() { m_snapshot = nullptr; }

    private:
        CUICSewStitchSnapshot* m_snapshot;
        char m_text[32] = {};
    };

    // The icon of each pattern type; the first one registered for a type stays.
    class CPatternTypeIcons {
    public:
        CPatternTypeIcons() = default;
        CPatternTypeIcons(const CPatternTypeIcons&) = delete;
        CPatternTypeIcons& operator=(const CPatternTypeIcons&) = delete;
        UIF::IUIFBitmapProvider* findIcon(std::int32_t patternType) const;
        void setIcon(std::int32_t patternType, UIF::IUIFBitmapProvider* provider);
        // For tests: no icons.
        void clear() { m_icons.clear(); }

    private:
        struct CIcon {
            std::int32_t type;
            MMU::CRcPtr<UIF::IUIFBitmapProvider> provider;
        };
        std::vector<CIcon> m_icons;
    };

    class CActionSetPatternTypeIcon : public UICI::IUIAction {
    public:
        // A failed check without an icon table.
        CActionSetPatternTypeIcon(CPatternTypeIcons* icons, std::int32_t patternType, UIF::IUIFBitmapProvider* provider);
        using IUIAction::execute;
        void execute(float value) override;

    private:
        CPatternTypeIcons* m_icons;
        std::int32_t m_type;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_provider;
    };

    CUICSewStitchSnapshot();
    virtual ~CUICSewStitchSnapshot();
    CUICSewStitchSnapshot(const CUICSewStitchSnapshot&) = delete;
    CUICSewStitchSnapshot& operator=(const CUICSewStitchSnapshot&) = delete;

    virtual void computeMapping(UIF::CUIFWidget* widget, CStitchMapping& mapping);
    virtual void drawStitches(const CStitchMapping& mapping, UIF::CUIFWidget* widget, bool singlePass);
    virtual void draw(UIF::CUIFWidget* widget);
    virtual void getExtent(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY, std::int32_t& maxY, bool balanced,
                           bool singlePass) = 0;
    virtual void getStitchPosition(std::int32_t patternIndex, std::int32_t segmentIndex, std::int32_t stitchIndex,
                                   std::int32_t& x, std::int32_t& y) = 0;
    virtual bool hasSidewayMotion() = 0;
    virtual bool mayRotate() { return true; }
    virtual void notifyChanged() = 0;
    virtual void drawOnView(UIF::CUIFWidget* widget, CUICSewStitchView* view);

    CDrawer* getDrawer() const { return m_drawer.get(); }
    // The drawer and the extent text let the snapshot go: they draw nothing and read "" from now.
    void detachProviders();
    // Made on the first call.
    CTextProviderExtent* getExtentText();
    void setCallback(ISewStitchSnapshotCB* observer, bool registered);
    const std::vector<ISewStitchSnapshotCB*>& getCallbacks() const { return m_callbacks; }

    void drawThroughView(UIF::CUIFWidget* widget, CUICSewStitchView* view);
    void finishDrawing(UIF::CUIFWidget* widget, bool emphasised);
    // Parameter 44 (QEL_THUMBNAIL) with the picture ("bmp" and a BMP file) as its DEFAULT.
    MMU::CRcPtr<PARI::CParameter> createThumbnail(std::int32_t width, std::int32_t height);
    MMU::CRcPtr<PARI::CParameter> createCombinationThumbnail(std::int32_t width, std::int32_t height, bool rotated,
                                                             bool keepAspect);

    // The texts of a pattern thumbnail from the last parameter values: width, length and the
    // length control mode ("man", "auto", "auto123" in font 0, or none).
    struct CThumbnailTexts {
        std::string width;
        std::string length;
        std::string mode;
        int modeFont = 1;
    };
    static CThumbnailTexts thumbnailTexts();

    static std::int32_t getStitchWidth();
    // False when unchanged; 0 or less is a failed check.
    static bool setStitchWidth(std::int32_t micrometres);
    static UICI::IUIAction* createSetPatternTypeIconAction(std::int32_t patternType, UIF::IUIFBitmapProvider* provider);
    static CPatternTypeIcons& patternTypeIcons();

    static inline std::int32_t snapshotStitchWidth = kMinStitchWidth;
    static inline UIF::CUIFColor snapshotBackgroundColor{50, 50, 50};
    static inline UIF::CUIFColor forbiddenRangeColor{180, 180, 180};

    // For tests: the colours and the width as a fresh process has them.
    static void resetColors()
    {
        snapshotBackgroundColor = UIF::CUIFColor(50, 50, 50);
        forbiddenRangeColor = UIF::CUIFColor(180, 180, 180);
        snapshotStitchWidth = kMinStitchWidth;
    }

    // The 10 mm grid over the widget's client rectangle.
    static void drawGrid(UIF::CUIFWidget* widget, const CStitchMapping& mapping, COLORVAL colour);

protected:
    // The bitmap a thumbnail draws into while it draws (null otherwise).
    static PegBitmap* drawingTarget();

private:
    void drawForbiddenRange(UIF::CUIFWidget* widget, const CStitchMapping& mapping);
    MMU::CRcPtr<PARI::CParameter> makeThumbnail(std::int32_t width, std::int32_t height, const CStitchMapping& mapping,
                                                std::uint16_t style, bool texts);

    MMU::CRcPtr<CDrawer> m_drawer;
    MMU::CRcPtr<CTextProviderExtent> m_extentText;
    std::vector<ISewStitchSnapshotCB*> m_callbacks;
};

// The last delivered value of a parameter (TEMP, falling back to USER and DEFAULT), read as a
// number, a truth value or a list of reals; none when there is no value of that form.
std::optional<double> lastNumber(std::int32_t id);
std::optional<bool> lastBool(std::int32_t id);
std::optional<std::vector<double>> lastReals(std::int32_t id);
std::optional<std::vector<std::int32_t>> lastLongs(std::int32_t id);

}  // namespace UICSew
