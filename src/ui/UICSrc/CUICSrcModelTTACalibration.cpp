/*
 * Plots two stored curves and a vertical marker in a panel and lets each curve be switched on or
 * off. The curves and the marker are built when a widget is first customised; each subscribes to
 * its parameter and makes the model notify its observers on a change. Painting enters through the
 * drawer, which hands the widget to the model's draw; this finds one value range for the shown
 * curves, then draws them all on that scale. The parts hold plain pointers back to the model, so
 * they are disowned before they are released.
 */
#include "ui/UICSrc/CUICSrcModelTTACalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "platform/peg/PegFont.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSrc {

namespace {

// Chosen by a curve's position modulo the palette size, so a sixth curve would start again with
// the first colour.
const UIF::CUIFColor kPalette[] = {UIF::CUIFColor(0, 0, 0), UIF::CUIFColor(255, 0, 0), UIF::CUIFColor(0, 0, 255),
                                   UIF::CUIFColor(0, 200, 0), UIF::CUIFColor(0, 130, 130)};

// The values of a double or long vector, empty for anything else.
std::vector<double> vectorOf(std::int32_t id)
{
    // The elements are copied out, so the result stays valid after this reference is gone.
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    std::vector<double> values;
    if (last.isNull()) return values;
    const PARI::CVariant* value = last->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr) return values;
    if (value->getType() == PARI::CVariant::DoubleVector) {
        values = value->getDoubleVector();
    } else if (value->getType() == PARI::CVariant::LongVector) {
        for (std::int32_t element : value->getLongVector()) values.push_back(element);
    }
    return values;
}

// The plot area inside the widget's outer rectangle.
struct CArea {
    int left, top, right, bottom;
};

// The top gets twice the margin of the other sides: with margin 10, a box from (0, 0) to (200,
// 100) leaves (10, 20) to (190, 90).
CArea areaOf(const UIF::CUIFWidget* widget, std::int32_t margin)
{
    const PegRect& box = widget->mReal;
    return {box.wLeft + margin, box.wTop + 2 * margin, box.wRight - margin, box.wBottom - margin};
}

// A double truncated toward zero into the int range (NaN gives the fall-back).
int pixelOf(double value, int fallBack)
{
    if (!std::isfinite(value)) return fallBack;
    // Clamped before the cast, because converting a double outside the int range is undefined; 1e9
    // becomes 1000000. Infinities have already gone to the fall-back.
    return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6));
}

// Rows are stacked from the top left corner: with a text height of 15, row 0 starts 4 pixels below
// the top and row 2 starts 34 below it.
void drawLabel(UIF::CUIFWidget* widget, std::int32_t row, const char* text, const UIF::CUIFColor& colour)
{
    const PegFont* font = &PegFont13;
    const int height = PegThing::TextHeight(text, font);
    const PegRect& box = widget->mReal;
    widget->drawBitmapText(PegPoint{static_cast<std::int16_t>(box.wLeft + 4), static_cast<std::int16_t>(box.wTop + row * height + 4)}, text,
                           colour, font);
}

}  // namespace

// Curve

CUICSrcModelTTACalibration::CTrack::CTrack(std::int32_t id, const UIF::CUIFColor& colour, CUICSrcModelTTACalibration* owner)
    : m_colour(colour), m_id(id), m_name(PARI::CParamInfo::getName(id)), m_owner(owner)
{
}

CUICSrcModelTTACalibration::CTrack::~CTrack()
{
    subscribe(m_id, false);
    if (m_text != nullptr) m_text->release();
}

// The subscription follows the shown state, so a hidden curve causes no repaint when its parameter
// changes.
void CUICSrcModelTTACalibration::CTrack::setShown(bool shown)
{
    m_shown = shown;
    subscribe(m_id, shown);
}

// Made at the first request and kept under the track's own reference until the destructor, so
// later calls return the same provider.
UIF::IUIFTextProvider* CUICSrcModelTTACalibration::CTrack::getValueTextProvider()
{
    if (m_text == nullptr) {
        m_text = new UIF::CUIFSimpleTextProvider(m_name.c_str(), true);
        m_text->addRef();
    }
    return m_text;
}

// The range starts as 0 to 1 and only widens, so it spans at least 1 and draw can divide by it.
// Values 2, 5 and -3 give -3 to 5; 0.2 and 0.4 leave 0 to 1.
void CUICSrcModelTTACalibration::CTrack::getRange(double& minimum, double& maximum) const
{
    minimum = 0.0;
    maximum = 1.0;
    const std::vector<double> values = vectorOf(m_id);
    if (values.size() < 2) return;
    for (double value : values) {
        // A single infinity would otherwise stretch the range without limit and spoil the scale.
        if (!std::isfinite(value)) continue;
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
}

void CUICSrcModelTTACalibration::CTrack::draw(UIF::CUIFWidget* widget, std::int32_t row, double minimum, double maximum, std::int32_t margin)
{
    const std::vector<double> values = vectorOf(m_id);
    const std::size_t n = values.size();
    // One point makes no line, and n - 1 is a divisor below.
    if (n < 2) return;
    const CArea a = areaOf(widget, margin);
    const double dx = double(a.right - a.left) / double(n - 1);
    const double sy = double(a.bottom - a.top) / (maximum - minimum);
    const COLORVAL colour = m_colour.getValue() & PegRGBMask;
    int px = 0;
    int py = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::clamp(pixelOf(a.left + double(i) * dx, a.left), a.left, a.right);
        // Screen y grows downward, so the offset is taken from the bottom: the minimum lies on the
        // bottom edge and the maximum on the top. With a range of 0 to 4 and a height of 80, the
        // value 1 stands 20 pixels above the bottom. A value that is not finite is drawn on the
        // bottom edge.
        const int y = pixelOf(a.bottom - (values[i] - minimum) * sy, a.bottom);
        // The first point only sets the start of the first segment.
        if (i > 0) widget->Line(px, py, x, y, colour, 1);
        px = x;
        py = y;
    }
    char label[kLabelSize];
    // A name too long for the buffer is cut short, still with its terminating zero.
    std::snprintf(label, sizeof label, "%s (%.1f..%.1f)", m_name.c_str(), double(float(minimum)), double(float(maximum)));
    drawLabel(widget, row, label, m_colour);
}

void CUICSrcModelTTACalibration::CTrack::receive(const PARI::CMsgPARParameterChanged&)
{
    // The owner is tested because others may still hold a reference to the track after the model
    // has let it go.
    if (m_shown && m_owner != nullptr) m_owner->notifyAll();
}

// Marker

CUICSrcModelTTACalibration::CLine::CLine(std::int32_t id, const UIF::CUIFColor& colour, CUICSrcModelTTACalibration* owner)
    : m_colour(colour), m_id(id), m_name(PARI::CParamInfo::getName(id)), m_owner(owner)
{
    // Fills the label from the last stepper message, so it has a position before the next one
    // arrives.
    takePosition();
}

CUICSrcModelTTACalibration::CLine::~CLine()
{
    // The base is spelt out because this class receives stepper messages as well as parameter
    // changes.
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(m_id, false);
    if (m_text != nullptr) m_text->release();
}

void CUICSrcModelTTACalibration::CLine::setShown(bool shown)
{
    m_shown = shown;
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(m_id, shown);
}

UIF::IUIFTextProvider* CUICSrcModelTTACalibration::CLine::getValueTextProvider()
{
    if (m_text == nullptr) {
        m_text = new UIF::CUIFSimpleTextProvider(m_name.c_str(), true);
        m_text->addRef();
    }
    return m_text;
}

// Keeps the position as text for the label; it is 0 when there has been no message or the message
// carries no position.
void CUICSrcModelTTACalibration::CLine::takePosition()
{
    const MMU::CRcPtrConst<TTAI::CMsgTTAStepperStateChanged> last = TTAI::CMsgTTAStepperStateChanged::getLastMessage();
    std::int32_t position = 0;
    if (!last.isNull() && !last->getPositionSteps().isNull()) position = last->getPositionSteps().getValue();
    m_position = std::to_string(position);
}

// The value range is not needed, since the marker runs over the full height and only its x depends
// on the parameter.
void CUICSrcModelTTACalibration::CLine::draw(UIF::CUIFWidget* widget, std::int32_t row, double, double, std::int32_t margin)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(m_id);
    if (last.isNull()) return;
    const PARI::CVariant* value = last->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr) return;
    const PARI::CVariant::EType type = value->getType();
    if (type != PARI::CVariant::Float && type != PARI::CVariant::Long && type != PARI::CVariant::Bool) return;
    const CArea a = areaOf(widget, margin);
    // The curves spread the tensions 0 to 10 over the width: the marker stands at v / 10 of it.
    const float share = value->getFloat() / kHighestTension;
    // With the area from 10 to 190, a tension of 2.5 stands at 10 + 0.25 * 180 = 55. Values below
    // 0 or above 10 are held at the left or right edge, and NaN goes to the left.
    const int x = std::clamp(pixelOf(float(a.left) + share * float(a.right - a.left), a.left), a.left, a.right);
    widget->Line(x, a.top, x, a.bottom, m_colour.getValue() & PegRGBMask, 1);
    char label[kLabelSize];
    // The number shown is the stepper position, not the tension that places the line.
    std::snprintf(label, sizeof label, "%s (%s)", "TTA-Pos:", m_position.c_str());
    drawLabel(widget, row, label, m_colour);
}

void CUICSrcModelTTACalibration::CLine::receive(const PARI::CMsgPARParameterChanged&)
{
    if (m_shown && m_owner != nullptr) m_owner->notifyAll();
}

// The position is taken over even while the marker is hidden, so its label is current when it is
// shown again.
void CUICSrcModelTTACalibration::CLine::receive(const TTAI::CMsgTTAStepperStateChanged&)
{
    takePosition();
    if (m_owner != nullptr) m_owner->notifyAll();
}

// Drawer

void CUICSrcModelTTACalibration::CDrawer::drawEmpty(PegThing* thing)
{
    // The check must come before the cast, since the thing passed in need not be a widget.
    if (m_owner == nullptr || !UIF::CUIFWidget::isWidget(thing)) return;
    m_owner->draw(static_cast<UIF::CUIFWidget*>(thing));
}

// Model

CUICSrcModelTTACalibration::~CUICSrcModelTTACalibration()
{
    releaseContents();
}

bool CUICSrcModelTTACalibration::create()
{
    addRef();
    return true;
}

void CUICSrcModelTTACalibration::terminate()
{
    releaseContents();
    // Last: it may delete the model.
    release();
}

// Serves both terminate and the destructor: the pointers are nulled and the list is emptied, so a
// second run finds nothing to release. Each part is disowned first, because a reference held
// elsewhere can keep it alive longer than the model.
void CUICSrcModelTTACalibration::releaseContents()
{
    if (m_drawer != nullptr) {
        m_drawer->disown();
        std::exchange(m_drawer, nullptr)->release();
    }
    for (CTrack* track : m_tracks) {
        track->disown();
        track->release();
    }
    m_tracks.clear();
    if (m_line != nullptr) {
        m_line->disown();
        std::exchange(m_line, nullptr)->release();
    }
}

UIF::IUIFBitmapProvider* CUICSrcModelTTACalibration::getBitmapProvider()
{
    if (m_drawer == nullptr) {
        m_drawer = new CDrawer(this);
        m_drawer->addRef();
    }
    return m_drawer;
}

void CUICSrcModelTTACalibration::customizeWidget(UIF::CUIFWidget*)
{
    // Further calls, for the same or another widget, keep the existing curves and marker.
    if (m_built) return;
    for (std::int32_t id : {kFactoryCurve, kServiceCurve}) {
        const std::uint32_t type = PARI::CParamInfo::getType(id);
        // vectorOf gives no points for other types, so a wrong parameter would otherwise just show
        // no curve.
        QEL_ASSERT(type == PARI::CVariant::DoubleVector || type == PARI::CVariant::LongVector);
        auto* track = new CTrack(id, kPalette[m_tracks.size() % std::size(kPalette)], this);
        track->setShown(true);
        track->addRef();
        m_tracks.push_back(track);
    }
    m_line = new CLine(kThreadTension, UIF::CUIFColor(0, 0, 255), this);
    m_line->setShown(true);
    m_line->addRef();
    m_built = true;
}

UIF::CUIFPresentationModel* CUICSrcModelTTACalibration::getItemModel(float value)
{
    // Written as a negation so that NaN is refused along with negative values.
    if (!(value >= 0.0f)) return nullptr;
    // The limit keeps the cast within range. The fraction is dropped: with two curves, 1.7 picks
    // the second and 2.0 gives null.
    const auto index = static_cast<std::size_t>(std::min(value, 1.0e6f));
    return index < m_tracks.size() ? m_tracks[index] : nullptr;
}

void CUICSrcModelTTACalibration::setValue(float value)
{
    // The cast holds because getItemModel returns nothing but entries of m_tracks or null. A value
    // that picks no curve switches nothing, yet the observers are still notified.
    if (auto* track = static_cast<CTrack*>(getItemModel(value))) track->setShown(!track->isSelected());
    notifyAll();
}

std::int32_t CUICSrcModelTTACalibration::draw(UIF::CUIFWidget* widget)
{
    const std::int32_t kind = widget->getKind();
    // Only a panel is drawn on; the kind is returned either way.
    if (kind != UIF::CUIFWidget::kPanel) return kind;
    double minimum = 0.0;
    double maximum = 1.0;
    for (CTrack* track : m_tracks) {
        if (!track->isSelected()) continue;
        double low = 0.0;
        double high = 1.0;
        track->getRange(low, high);
        // All shown curves share one scale: ranges of 0 to 4 and -2 to 1 combine to -2 to 4.
        // Hidden curves do not affect it.
        minimum = std::min(minimum, low);
        maximum = std::max(maximum, high);
    }
    std::int32_t row = 0;
    for (CTrack* track : m_tracks) {
        if (!track->isSelected()) continue;
        track->draw(widget, row, minimum, maximum, kMargin);
        // Counts shown curves only, so the labels leave no gaps and the marker's label takes the
        // next free row: row 1 when one of two curves is hidden.
        ++row;
    }
    if (m_line != nullptr && m_line->isSelected()) m_line->draw(widget, row, minimum, maximum, kMargin);
    return kind;
}

}  // namespace UICSrc
