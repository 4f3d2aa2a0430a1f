/*
 * Turns the control's stitch-out state into numbers and short texts, and user input back into
 * calls or parameter requests. Values are computed from the control whenever they are read, but
 * the texts sit in buffers that change only when update runs, so update has to follow a change of
 * the control's state. The basting and resequencing settings take a round trip: setValue only
 * sends requests, and receive applies the setting to the control once the changed parameter is
 * reported. The recalculation model holds a job pointer until the job finishes or is cancelled,
 * and the outcome then drives the control.
 */
#include "ui/UICEby/CUICEbyControlModels.h"

#include <cstdio>

#include "framework/TCSI/Assertion.h"
#include "interfaces/UEPI/Designs.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "parameters/PARI/LastParameterNumber.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICEby {

namespace {

// Zero and negative minutes both read "<1 min."; 1 is the first value printed as a number.
void formatMinutes(char* text, std::size_t size, std::int32_t minutes)
{
    if (minutes >= 1) {
        std::snprintf(text, size, "%d min.", static_cast<int>(minutes));
    } else {
        std::snprintf(text, size, "<1 min.");
    }
}

// The stop layer of the current stitch and whether it holds stones.
struct SCurrentLayer {
    // A value of -1 means that there is no usable stop layer; callers test for a negative index.
    std::int32_t index = -1;
    bool stones = false;
};

// The index falls back to -1 when the design has no layer object for it, so a non-negative index
// promises that getStopLayer returned a layer. Without a layer, stones stays false.
SCurrentLayer currentLayerOf(const CUICEbyCombinedDesign& design, std::int32_t stitch)
{
    SCurrentLayer layer;
    layer.index = design.getStopLayerOfStitch(stitch);
    UEPI::IStopLayer* stopLayer = layer.index < 0 ? nullptr : design.getStopLayer(layer.index);
    if (stopLayer == nullptr) layer.index = -1;
    layer.stones = stopLayer != nullptr && isStoneTool(classifyStopLayerTool(stopLayer));
    return layer;
}

}  // namespace

CUICEbyControlOwned::CUICEbyControlOwned(CUICEbyControl* control) : m_control(control)
{
    // The check belongs here because control() dereferences the pointer without testing it again.
    QEL_ASSERT(control != nullptr);
}

// Skip count --------------------------------------------------------------------------------

CUICEbyControl::CModelSkipStitches::CModelSkipStitches(CUICEbyControl* control) : TControlValueTextModel(control)
{
    // Filled here so that the text is already right before the first update.
    std::snprintf(m_text, sizeof m_text, "%d", static_cast<int>(control->getSkipStitches()));
}

float CUICEbyControl::CModelSkipStitches::getValue()
{
    return static_cast<float>(control().getSkipStitches());
}

void CUICEbyControl::CModelSkipStitches::setValue(float value)
{
    // The conversion drops the fraction towards zero: 12.9 becomes 12 and -12.9 becomes -12.
    control().setSkipStitches(static_cast<std::int32_t>(value));
}

// Mirrors getMax: a design of 500 stitches gives the range -500 to 500, and without a design both
// ends are zero.
float CUICEbyControl::CModelSkipStitches::getMin() { return -getMax(); }

float CUICEbyControl::CModelSkipStitches::getMax()
{
    const CUICEbyCombinedDesign* design = control().getCombinedDesign();
    return design == nullptr ? 0.0F : static_cast<float>(design->getStitchCount(nullptr));
}

// The buffer is rewritten before observers are told, so that they read the new text. The other
// update methods keep the same order.
void CUICEbyControl::CModelSkipStitches::update()
{
    std::snprintf(m_text, sizeof m_text, "%d", static_cast<int>(control().getSkipStitches()));
    notifyAll();
}

// Remaining time ----------------------------------------------------------------------------

CUICEbyControl::CModelTotalRemainingStitchingTime::CModelTotalRemainingStitchingTime(CUICEbyControl* control)
    : CUIFSimpleTextPresentationModel(m_text, false), CUICEbyControlOwned(control)
{
    // This has to happen in the constructor body: m_text is zeroed only after the base classes are
    // built, so a text written earlier would be lost.
    formatMinutes(m_text, sizeof m_text, control->getTotalRemainingMinutes());
}

void CUICEbyControl::CModelTotalRemainingStitchingTime::update()
{
    formatMinutes(m_text, sizeof m_text, control().getTotalRemainingMinutes());
    notifyAll();
}

CUICEbyControl::CModelLayerRemainingStitchingTime::CModelLayerRemainingStitchingTime(CUICEbyControl* control)
    : CUIFSimpleTextPresentationModel(m_text, false), CUICEbyControlOwned(control)
{
    formatMinutes(m_text, sizeof m_text, control->getLayerRemainingMinutes());
}

void CUICEbyControl::CModelLayerRemainingStitchingTime::update()
{
    formatMinutes(m_text, sizeof m_text, control().getLayerRemainingMinutes());
    notifyAll();
}

// Stitch position ---------------------------------------------------------------------------

float CUICEbyControl::CModelTotalRemainingStitches::getValue()
{
    // The current stitch counts from 0 and the display from 1, so stitch 41 gives 42. The value is
    // the position reached and grows as stitching goes on.
    return static_cast<float>(control().getCurrentStitch() + 1);
}

float CUICEbyControl::CModelTotalRemainingStitches::getMax()
{
    const CUICEbyCombinedDesign* design = control().getCombinedDesign();
    return design == nullptr ? 0.0F : static_cast<float>(design->getStitchCount(nullptr));
}

void CUICEbyControl::CModelTotalRemainingStitches::update()
{
    const CUICEbyCombinedDesign* design = control().getCombinedDesign();
    const std::int32_t current = control().getCurrentStitch();
    std::int32_t shown = static_cast<std::int32_t>(getValue());
    std::int32_t all = static_cast<std::int32_t>(getMax());
    // The layer under the current stitch decides what is counted for the whole design. Outside a
    // stone layer the plain values stand, so stitch 41 of 500 reads "42 / 500".
    if (design != nullptr && currentLayerOf(*design, current).stones) {
        shown = design->countStitchesInRange(0, current);
        all = design->countStitchesInRange(0, all);
    }
    std::snprintf(m_text, sizeof m_text, "%d / %d", static_cast<int>(shown), static_cast<int>(all));
    notifyAll();
}

// The distance from the layer's first stitch: with a layer starting at 100, stitch 120 gives 20.
// No design or no layer gives 0.
float CUICEbyControl::CModelLayerRemainingStitches::getValue()
{
    const CUICEbyCombinedDesign* design = control().getCombinedDesign();
    if (design == nullptr) return 0.0F;
    const std::int32_t current = control().getCurrentStitch();
    const SCurrentLayer layer = currentLayerOf(*design, current);
    if (layer.index < 0) return 0.0F;
    return static_cast<float>(current - design->getFirstStitchOfStopLayer(layer.index));
}

float CUICEbyControl::CModelLayerRemainingStitches::getMax()
{
    const CUICEbyCombinedDesign* design = control().getCombinedDesign();
    if (design == nullptr) return 0.0F;
    return static_cast<float>(design->getStopLayerStitchCount(design->getStopLayerOfStitch(control().getCurrentStitch())));
}

void CUICEbyControl::CModelLayerRemainingStitches::update()
{
    const CUICEbyCombinedDesign* design = control().getCombinedDesign();
    // Both numbers stay 0 without a design, so the text reads "0 / 0".
    std::int32_t shown = 0;
    std::int32_t all = 0;
    if (design != nullptr) {
        const std::int32_t current = control().getCurrentStitch();
        const SCurrentLayer layer = currentLayerOf(*design, current);
        all = design->getStopLayerStitchCount(layer.index);
        if (layer.stones) {
            const std::int32_t first = design->getFirstStitchOfStopLayer(layer.index);
            shown = design->countStitchesInRange(first, current);
            // The range takes in its last stitch, hence the minus one: a layer starting at 100
            // with 50 stitches is counted from 100 to 149. The old value of all is used up before
            // it is overwritten.
            all = design->countStitchesInRange(first, first + all - 1);
        } else if (layer.index >= 0) {
            std::int32_t before = 0;
            // Adds up the layers before this one to find where it starts. With layers of 100 and
            // 50 stitches, stitch 120 lies in layer 1: before is 100, shown is 120 - 100 + 1 = 21,
            // and the text reads "21 / 50".
            for (std::int32_t i = 0; i < layer.index; ++i) before += design->getStopLayerStitchCount(i);
            shown = current - before + 1;
        }
    }
    std::snprintf(m_text, sizeof m_text, "%d / %d", static_cast<int>(shown), static_cast<int>(all));
    notifyAll();
}

// Everything needed is looked up before the first colour is written, so a missing layer, thread
// colour or aspect leaves the widget as it was.
void CUICEbyControl::CModelLayerRemainingStitches::customizeWidget(UIF::CUIFWidget* widget)
{
    const CUICEbyCombinedDesign* design = control().getCombinedDesign();
    if (widget == nullptr || design == nullptr) return;
    const SCurrentLayer layer = currentLayerOf(*design, control().getCurrentStitch());
    if (layer.index < 0) return;
    const UIF::CUIFColor colour = design->getStopLayerColor(design->getStopLayer(layer.index));
    if (!colour.isSet()) return;
    UIF::CUIFVisualAspect* pressed = widget->findAspect(2);
    UIF::CUIFVisualAspect* normal = widget->findAspect(0);
    if (pressed == nullptr || normal == nullptr) return;
    bool replaced = false;
    // Only a colour that is already set gets replaced, so an aspect without a frame or fill does
    // not gain one. The result tells whether anything changed.
    const auto paint = [&](UIF::CUIFColor& target, const UIF::CUIFColor& by) {
        if (!target.isSet()) return false;
        target = by;
        return true;
    };
    // The |= form runs all three calls; a short-circuiting || would stop after the first colour
    // replaced.
    replaced |= paint(normal->frameColor(), colour);
    replaced |= paint(pressed->frameColor(), colour);
    replaced |= paint(pressed->fillColor(), colour);
    // The text colour is chosen to contrast with the thread colour, so it is left alone when no
    // thread colour was applied.
    if (!replaced) return;
    // Black on a bright thread colour, white on a dark one.
    const UIF::CUIFColor text = colour.isBright() ? UIF::CUIFColor(0, 0, 0) : UIF::CUIFColor(255, 255, 255);
    for (UIF::CUIFVisualAspect* aspect : {normal, pressed}) {
        for (UIF::CUIFTextDescriptor* descriptor : {aspect->getLabelText(), aspect->getValueText()}) {
            // An aspect may lack a label or value text, and a text colour that is not set stays
            // unset through paint.
            if (descriptor != nullptr) paint(descriptor->textColor(), text);
        }
    }
}

// Tutorial ----------------------------------------------------------------------------------

void CUICEbyControl::CModelTutorialIsActive::setValue(float value)
{
    // The fraction is dropped before the comparison, so 0.5 switches the tutorial off. A value of
    // 1 flips the state and therefore also ends a tutorial that is running.
    const std::int32_t v = static_cast<std::int32_t>(value);
    control().setTutorialActive(v > 0 ? !control().isTutorialActive() : false);
}

// Recalculation -----------------------------------------------------------------------------

void CUICEbyControl::CModelRecalculateStitchesProgress::progressChanged(std::int32_t percent)
{
    m_progress = percent;
    notifyAll();
}

// The job is forgotten and the progress reset before the control is called, so anything confirm or
// escape triggers sees this model idle, and a cancelJob from there finds no job.
void CUICEbyControl::CModelRecalculateStitchesProgress::finished(bool success)
{
    m_job = nullptr;
    m_progress = 0;
    notifyAll();
    if (success) {
        control().confirm();
    } else {
        control().escape();
    }
}

// Does nothing once finished has run, because that has already cleared the pointer.
void CUICEbyControl::CModelRecalculateStitchesProgress::cancelJob()
{
    // Forgotten once cancelled: a second cancel would reach a job the engine has let go.
    if (m_job != nullptr) m_job->cancel();
    m_job = nullptr;
}

// Basting stitches --------------------------------------------------------------------------

CUICEbyControl::CModelAddBastingStitches::CModelAddBastingStitches(CUICEbyControl* control, bool subscribe)
    : CUICEbyControlOwned(control)
{
    // Without the subscription the model can still read and request the setting, but this
    // constructor does not sign it up for the reports that make receive act on the control.
    if (subscribe) PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kParameter, true);
}

float CUICEbyControl::CModelAddBastingStitches::getValue()
{
    // A parameter with no last value reads as 0, which means no basting stitches.
    return static_cast<float>(PARI::lastParameterLong(kParameter).value_or(0));
}

// The control is not touched here; the stitches change in receive. The save request goes out after
// the change request so that it follows the new value.
void CUICEbyControl::CModelAddBastingStitches::setValue(float value)
{
    CMsgPARChangeParameterSender::sendLong(kParameter, static_cast<std::int32_t>(value));
    CMsgPARSaveParameterSettingsSender::send();
}

void CUICEbyControl::CModelAddBastingStitches::receive(const PARI::CMsgPARParameterChanged& message)
{
    // Reports about other parameters, or without one, are ignored.
    if (message.getParameter().isNull() || message.getParameter()->getId() != kParameter) return;
    // The variant is taken from the last known parameter value through getValue, not from the
    // message. Anything but 1 or 2, an unknown value included, removes the stitches.
    switch (static_cast<std::int32_t>(getValue())) {
    case 1: control().addBastingStitches(false); break;
    case 2: control().addBastingStitches(true); break;
    default: control().removeBastingStitches(); break;
    }
    notifyAll();
}

// Resequencing ------------------------------------------------------------------------------

CUICEbyControl::CModelResequenceColorLayers::CModelResequenceColorLayers(CUICEbyControl* control, bool subscribe)
    : CUICEbyControlOwned(control)
{
    if (subscribe) PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kParameter, true);
}

float CUICEbyControl::CModelResequenceColorLayers::getValue()
{
    // Any value other than 0 reads as on, and a parameter with no last value as off.
    return PARI::lastParameterLong(kParameter).value_or(0) != 0 ? 1.0F : 0.0F;
}

void CUICEbyControl::CModelResequenceColorLayers::setValue(float value)
{
    const bool wanted = static_cast<std::int32_t>(value) > 0;
    // Asking for the state already in force sends nothing, so the layers are not resequenced again
    // for it. The basting model has no such check and sends each time.
    if (wanted == isSelected()) return;
    CMsgPARChangeParameterSender::sendBool(kParameter, wanted);
    CMsgPARSaveParameterSettingsSender::send();
}

// The argument is ignored: the call only works out the visibility again. The model counts as
// visible until the first call, and is hidden when there is no combined design.
void CUICEbyControl::CModelResequenceColorLayers::setDefault(float)
{
    const CUICEbyCombinedDesign* design = control().getCombinedDesign();
    m_visible = design != nullptr && design->canCombineDesigns();
    notifyAll();
}

void CUICEbyControl::CModelResequenceColorLayers::receive(const PARI::CMsgPARParameterChanged& message)
{
    if (message.getParameter().isNull() || message.getParameter()->getId() != kParameter) return;
    // The control resequences first and observers are told afterwards, so what they read then
    // reflects the finished call.
    control().resequenceColorLayers(getValue() != 0.0F);
    notifyAll();
}

// Number text -------------------------------------------------------------------------------

void CUICEbyControl::CSelectDesignByNumberCB::onValueChanged(float value)
{
    // An interim number: the catalogue follows it, but the text being typed is left alone.
    control().selectDesignByNumber(static_cast<std::int32_t>(value), false);
}

void CUICEbyControl::CSelectDesignByNumberCB::onValueFinished(float value)
{
    control().selectDesignByNumber(static_cast<std::int32_t>(value), true);
}

}  // namespace UICEby
