// The stitches of one pattern of the current combination: loaded from the machine's report
// (segments merged by id, so a segment reported again replaces its older copy in place), laid
// out from the pattern's start point (its repetitions one after the other, or the balanced
// layout against the recent segments), and drawn as a snapshot in a widget, through a stitch
// view, or as the view of one segment. It is also a value model over the pattern's segments:
// value = the combination's current element, setting a value asks for parameter 70.
//
// Owned by its combination (never null), which creates it, sets its start point and
// deletes it; counted as a value model. Window thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/CSewCombinationStitches.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICSew/CUICSewStitchSnapshot.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSew {

class ISewCombinationPosition;

class CUICSewStitchSnapshotPattern : public CUICSewStitchSnapshot,
                                     public UIF::CUIFValueModel,
                                     public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::int32_t kIconMarginMm = 9;

    struct CStitchPoint {
        std::int32_t element = 0;
        std::int32_t repetition = 0;
        bool jump = false;
        bool valid = true;
        std::int32_t x = 0;
        std::int32_t y = 0;
    };

    // One item per segment: its drawer draws the segment's view.
    class CSegmentPresentationModel : public UIF::CUIFDefaultPresentationModel {
    public:
        class CDrawer : public UIF::IUIFBitmapProvider {
        public:
            explicit CDrawer(CSegmentPresentationModel* model) : m_model(model) {}
            PegBitmap* getBitmap() override { return nullptr; }
            void drawEmpty(PegThing* thing) override;

        private:
            CSegmentPresentationModel* m_model;
        };

        // A failed check without a snapshot.
        CSegmentPresentationModel(CUICSewStitchSnapshotPattern* snapshot, std::int32_t segmentId);
        UIF::IUIFBitmapProvider* getBitmapProvider() override { return m_drawer.get(); }
        void drawSegmentWidget(UIF::CUIFWidget* widget);
        std::int32_t getSegmentId() const { return m_segmentId; }

    private:
        std::int32_t m_segmentId;
        MMU::CRcPtr<CDrawer> m_drawer;
        CUICSewStitchSnapshotPattern* m_snapshot;
    };

    // A failed check without a combination (or, for the first, without stitches).
    CUICSewStitchSnapshotPattern(ISewCombinationPosition* combination,
                                 const MMU::CRcPtrConst<MSBI::CSewPatternStitches>& stitches);
    CUICSewStitchSnapshotPattern(ISewCombinationPosition* combination, std::uint16_t patternIndex);
    ~CUICSewStitchSnapshotPattern() override;

    void loadStitches(const MMU::CRcPtrConst<MSBI::CSewPatternStitches>& stitches);
    // Its combination lets it go: from now on it reads a position of its own and its providers
    // draw nothing.
    void leaveCombination();
    void setStartPoint(std::int32_t x, std::int32_t y);
    void getStartPoint(std::int32_t& x, std::int32_t& y) const;
    std::uint16_t getPatternIndex() const { return m_patternIndex; }
    // 0 stands for 10, or 50 with the extended display.
    std::int32_t getRepeatCount() const;
    std::int32_t getPatternType() const { return m_patternType; }
    bool isRegularPattern() const { return m_regular; }
    bool showsPenetrationPoints() const { return m_showPenetration; }
    void keepRecentSegments(bool keep);
    std::int32_t getLastRepetition(std::int32_t segmentId) const;
    void getEndPoint(std::int32_t& x, std::int32_t& y);
    void collectStitchPoints(std::int32_t mode, bool single, std::vector<CStitchPoint>& points);
    std::size_t getSegmentCount() const { return m_segments.size(); }

    // The snapshot face.
    void getExtent(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY, std::int32_t& maxY, bool balanced,
                   bool singlePass) override;
    void getStitchPosition(std::int32_t patternIndex, std::int32_t segmentIndex, std::int32_t stitchIndex, std::int32_t& x,
                           std::int32_t& y) override;
    bool hasSidewayMotion() override { return m_sideways; }
    void notifyChanged() override { notifyAll(); }
    void drawStitches(const CStitchMapping& mapping, UIF::CUIFWidget* widget, bool singlePass) override;
    void drawOnView(UIF::CUIFWidget* widget, CUICSewStitchView* view) override;
    void drawSegment(std::int32_t segmentId, const CStitchMapping& mapping, UIF::CUIFWidget* widget);

    // The value-model face.
    UIF::IUIFBitmapProvider* getBitmapProvider() override { return getDrawer(); }
    float getValue() override;
    void setValue(float value) override;
    float getMin() override { return 0.0f; }
    float getMax() override { return float(m_segments.size()) - 1.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    float getNumericValue() override { return float(m_patternIndex) + 1.0f; }
    bool isSelected() override;

    // The icon of the pattern types that show one (31, 32, 35 and 44).
    static bool isIconType(std::int32_t patternType);

private:
    struct CLook;
    struct CFrame;
    void drawLook(UIF::CUIFWidget* widget, const CStitchMapping& mapping, const CLook& look);
    void readPosition(UIF::CUIFWidget* widget, const CLook& look, CFrame& frame);
    void mapStitches(const CStitchMapping& mapping, const CLook& look, CFrame& frame);
    void drawLines(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame);
    void drawLine(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame, const CStitchPoint& from, const CStitchPoint& to,
                  PegPoint a, PegPoint b);
    void choosePen(const CLook& look, const CFrame& frame, const CStitchPoint& p, COLORVAL& colour, std::int32_t& width);
    void drawConnector(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame);
    void drawPenetrationCircles(UIF::CUIFWidget* widget, const CFrame& frame);
    void drawSnapshotBar(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame, bool before);
    void drawViewBar(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame, bool before);
    void drawPosition(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame);
    void drawStitchMarker(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame, std::int32_t current, std::int32_t stitch);
    void drawSidewaysCross(UIF::CUIFWidget* widget, const CFrame& frame);
    bool drawIcon(UIF::CUIFWidget* widget, const CStitchMapping& mapping, bool centredOnExtent, bool single);
    std::vector<std::int32_t> needleOffsets(const CStitchMapping& mapping) const;

    bool m_sideways = false;
    bool m_regular = true;
    bool m_showPenetration = false;
    std::uint16_t m_patternIndex = 0;
    std::uint16_t m_repeatCount = 1;
    std::int32_t m_patternType = 4;
    std::vector<MMU::CRcPtrConst<MSBI::CSewSegmentStitches>> m_segments;
    std::vector<MMU::CRcPtrConst<MSBI::CSewSegmentStitches>> m_recentSegments;
    std::int32_t m_startX = 0;
    std::int32_t m_startY = 0;
    ISewCombinationPosition* m_combination;
};

}  // namespace UICSew
