/*
 * Turns the combination's state into what widgets show (texts, numbers, flags, colour swatches)
 * and passes widget input back to it. The combination makes one set of these models, holds a
 * reference on each and enters the refreshable ones in its slots. A refresh calls update, which
 * rebuilds or drops the cached text or swatch and then calls notifyAll; values such as the
 * selected index are read from the combination when asked for. Input takes the opposite way:
 * setValue and execute call the combination and store nothing themselves. The thread brand model
 * also asks the parameter store for the cutting tool that suits the current stop layer.
 */
#include "ui/UICEby/CUICEbyCombinedDesignModels.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "platform/peg/PegThing.h"
#include "ui/UICEby/CUICEbyTransformationModels.h"
#include "ui/UICEby/CUICEbyViewMapping.h"

namespace UICEby {

namespace {

// At most 49 characters of the text, always ended.
void copyCut(char (&buffer)[52], const std::string& text) { std::snprintf(buffer, sizeof buffer, "%.49s", text.c_str()); }

// Cuts towards zero, so 2.9 gives 2 and -1.0 stays -1, the index of the whole combination, while
// -0.5 gives 0, the first design.
std::int32_t truncated(float value) { return static_cast<std::int32_t>(value); }

}  // namespace

CUICEbyOwned::CUICEbyOwned(CUICEbyCombinedDesign* owner) : m_owner(owner) { QEL_ASSERT(owner != nullptr); }

// Life cycle of the nested models ----------------------------------------------------------

template <class Model>
Model* CUICEbyCombinedDesign::keep(Model* model, ENestedModel slot)
{
    // This reference is the combination's own, so a model lives on when the last widget lets go of
    // it; releaseNestedModels gives it back.
    model->addRef();
    m_kept.push_back(model);
    // Decided at compile time, because setNestedModel accepts only an INestedModel and the
    // template also has to serve types that are none.
    if constexpr (std::is_base_of_v<INestedModel, Model>) {
        // kNestedModelCount means "kept but never refreshed through a slot"; as an index it would
        // lie one past the end of m_models.
        if (slot != kNestedModelCount) setNestedModel(slot, model);
    }
    return model;
}

// The order here is the order of release, since keep appends to m_kept. The refresh order is that
// of ENestedModel and does not depend on it. A new model needs a line here, a null in
// releaseNestedModels and, if it refreshes, a slot of its own.
void CUICEbyCombinedDesign::createNestedModels()
{
    m_drawer = keep(new CDrawer(this), kNestedModelCount);
    m_designWidth = keep(new CModelDesignWidth(this), kDesignWidth);
    m_designHeight = keep(new CModelDesignHeight(this), kDesignHeight);
    m_designExtent = keep(new CModelDesignExtent(this), kDesignExtent);
    m_stitchingTime = keep(new CModelStitchingTime(this), kStitchingTime);
    m_designSelector = keep(new CModelDesignSelector(this), kDesignSelector);
    m_stopLayerSelector = keep(new CModelStopLayerSelector(this), kStopLayerSelector);
    m_threadColor = keep(new CModelCurrentStopLayerThreadColor(this), kThreadColour);
    m_threadCode = keep(new CModelCurrentStopLayerThreadCode(this), kThreadCode);
    m_threadBrand = keep(new CModelCurrentStopLayerThreadBrand(this), kThreadBrand);
    m_stopLayerModeModel = keep(new CModelStopLayerMode(this), kStopLayerModeModel);
    m_hoopPosMode = keep(new CModelHoopPosMode(this), kHoopPositionModeModel);
    m_canDelete = keep(new CModelCanDeleteSelectedDesign(this), kCanDelete);
    m_deleteAction = keep(new CActionDeleteSelectedDesign(this), kNestedModelCount);
    m_canClone = keep(new CModelCanCloneSelectedDesign(this), kCanClone);
    m_cloneAction = keep(new CActionCloneSelectedDesign(this), kNestedModelCount);
    m_hasMultipleStopLayers = keep(new CModelHasMultipleStopLayers(this), kHasMultipleStopLayers);
    m_hasDesign = keep(new CModelHasDesign(this), kHasDesign);
    m_selectedDesignChanged = keep(new CModelSelectedDesignChanged(this), kNestedModelCount);
}

// Empties the slots and all the getters' pointers before the first release. Whatever a dying model
// sets off then finds null instead of a model already gone.
void CUICEbyCombinedDesign::releaseNestedModels()
{
    for (std::int32_t slot = 0; slot < kNestedModelCount; ++slot) m_models[slot] = nullptr;
    std::vector<UIF::IUIFReferenceCounted*> kept;
    // The list is moved to a local first, so the loop below walks a vector that no call back into
    // the combination can change.
    kept.swap(m_kept);
    m_drawer = nullptr;
    m_designWidth = nullptr;
    m_designHeight = nullptr;
    m_designExtent = nullptr;
    m_stitchingTime = nullptr;
    m_designSelector = nullptr;
    m_stopLayerSelector = nullptr;
    m_threadColor = nullptr;
    m_threadCode = nullptr;
    m_threadBrand = nullptr;
    m_stopLayerModeModel = nullptr;
    m_hoopPosMode = nullptr;
    m_canDelete = nullptr;
    m_deleteAction = nullptr;
    m_canClone = nullptr;
    m_cloneAction = nullptr;
    m_hasMultipleStopLayers = nullptr;
    m_hasDesign = nullptr;
    m_selectedDesignChanged = nullptr;
    for (UIF::IUIFReferenceCounted* model : kept) model->release();
}

// Makes a new action on each call and, unlike keep, neither takes a reference nor enters it in
// m_kept. Its lifetime is the caller's matter, and terminate does not release it.
CUICEbyCombinedDesign::CActionResetTransformations* CUICEbyCombinedDesign::createResetTransformationsAction()
{
    return new CActionResetTransformations(this);
}

// The kind is an EKind value. As with the reset action, each call gives a new model that the
// caller has to hold.
CUICEbyCombinedDesign::CModelDesignTransformation* CUICEbyCombinedDesign::createTransformationModel(std::int32_t kind, bool immediate)
{
    return new CModelDesignTransformation(this, kind, immediate);
}

// Drawer -----------------------------------------------------------------------------------

UIF::IUIFBitmapProvider* CUICEbyCombinedDesign::getBitmapProvider() { return m_drawer; }

void CUICEbyCombinedDesign::CDrawer::drawEmpty(PegThing* widget)
{
    if (widget == nullptr) return;
    // The view is fitted to the selection, but draw below paints the whole combination through it.
    // Selecting another design therefore changes scale and place, not what is drawn.
    const CUICEbyExtent extent = owner().getDesignExtent(owner().getSelectedDesign());
    const PegRect& area = widget->mClient;
    CUICEbyViewMapping view;
    view.fit(extent, area.wLeft, area.wTop, area.wRight, area.wBottom, true);
    owner().draw(widget, view, false, false);
}

// Text models ------------------------------------------------------------------------------

void CUICEbyCombinedDesign::CModelDesignWidth::update()
{
    // Extents are in tenths of a millimetre and the division drops the rest: 1239 shows as "123
    // mm".
    std::snprintf(m_text, sizeof m_text, "%d mm", owner().getDesignExtent(owner().getSelectedDesign()).width() / 10);
    notifyAll();
}

void CUICEbyCombinedDesign::CModelDesignHeight::update()
{
    std::snprintf(m_text, sizeof m_text, "%d mm", owner().getDesignExtent(owner().getSelectedDesign()).height() / 10);
    notifyAll();
}

void CUICEbyCombinedDesign::CModelDesignExtent::update()
{
    const CUICEbyExtent extent = owner().getDesignExtent(owner().getSelectedDesign());
    // Both sides are cut separately, so 1239 by 805 reads "123x80 mm", the same figures as the
    // width and height models give.
    std::snprintf(m_text, sizeof m_text, "%dx%d mm", extent.width() / 10, extent.height() / 10);
    notifyAll();
}

void CUICEbyCombinedDesign::CModelStitchingTime::update()
{
    const std::int32_t minutes = owner().getStitchingTime(owner().getSelectedDesign());
    // The time comes in whole minutes, so 0 stands for anything too short to count as one.
    if (minutes <= 0) {
        std::snprintf(m_text, sizeof m_text, "< 1 min.");
    } else {
        std::snprintf(m_text, sizeof m_text, "%d min.", minutes);
    }
    notifyAll();
}

void CUICEbyCombinedDesign::CModelCurrentStopLayerThreadCode::update()
{
    UEPI::IStopLayer* layer = owner().getCurrentStopLayer();
    // No layer or no thread gives an empty text, which still goes out below so that the previous
    // layer's code disappears.
    copyCut(m_text, layer != nullptr && layer->getThread() != nullptr ? layer->getThread()->getCode() : std::string());
    notifyAll();
}

// Beyond showing the brand, keeps the cutting tool parameter in step with the current stop layer:
// tools 1 to 4 are requested, and any other layer with a brand takes the request back. Without a
// brand the parameter stays as it is.
void CUICEbyCombinedDesign::CModelCurrentStopLayerThreadBrand::update()
{
    UEPI::IStopLayer* layer = owner().getCurrentStopLayer();
    copyCut(m_text, layer != nullptr && layer->getThread() != nullptr ? layer->getThread()->getBrand() : std::string());
    // A text here also proves that the layer is not null, since an absent layer leaves it empty.
    if (m_text[0] != '\0') {
        const std::int32_t tool = getCutToolNumber(layer);
        if (tool >= 1 && tool <= 4) {
            announce(tool);
        } else {
            resetCuttingTool();
        }
    }
    notifyAll();
}

// Requests tool 0 only when there is something to take back, so that moving between ordinary
// layers sends no messages. After tool 3 was announced, the value 3 leads to a request for 0; the
// next call finds 0 and stops.
void CUICEbyCombinedDesign::CModelCurrentStopLayerThreadBrand::resetCuttingTool()
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(kCuttingToolParameter);
    const PARI::CVariant* value = last.isNull() ? nullptr : last->getValue(PARI::CParameter::Temp, true);
    // The store's announced value counts before m_requested, so a tool set from elsewhere is taken
    // back too.
    if (value != nullptr && value->getLong() <= 0) return;
    // With no announced value to read, the model's own last request decides; 0 means none is
    // outstanding.
    if (value == nullptr && m_requested == 0) return;
    announce(0);
}

void CUICEbyCombinedDesign::CModelCurrentStopLayerThreadBrand::announce(std::int32_t tool)
{
    // The request goes to the parameter store, which announces the value it takes.
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendLong(kCuttingToolParameter, tool);
    m_requested = tool;
}

// Value models -----------------------------------------------------------------------------

CUICEbyCombinedDesign::CModelDesignSelector::CModelDesignSelector(CUICEbyCombinedDesign* owner)
    : TBufferValueModel(owner), m_lettering(new CModelIsLetteringDesign(owner))
{
}

// A design counts as lettering when it has settings; with no design selected the answer is no.
bool CUICEbyCombinedDesign::CModelDesignSelector::CModelIsLetteringDesign::isVisible()
{
    UEPI::IDesign* design = owner().getSelectedDesign();
    return design != nullptr && design->getSettings() != nullptr;
}

float CUICEbyCombinedDesign::CModelDesignSelector::getValue() { return static_cast<float>(owner().getSelectedDesignIndex()); }
// Indexes start at 0, so three designs give 2 and an empty combination gives -1.
float CUICEbyCombinedDesign::CModelDesignSelector::getMax() { return static_cast<float>(owner().getDesignCount() - 1); }
// Selected here means that no single design is chosen, which is the state of the whole
// combination.
bool CUICEbyCombinedDesign::CModelDesignSelector::isSelected() { return owner().getSelectedDesignIndex() < 0; }
bool CUICEbyCombinedDesign::CModelDesignSelector::isVisible() { return owner().getDesignCount() > 1; }
void CUICEbyCombinedDesign::CModelDesignSelector::setValue(float value) { owner().selectDesign(truncated(value)); }

void CUICEbyCombinedDesign::CModelDesignSelector::update()
{
    const std::int32_t index = owner().getSelectedDesignIndex();
    if (index == -1) {
        m_text[0] = '\0';
    } else {
        // Shown counting from 1: index 0 reads "1". The whole combination has no number and leaves
        // the text empty.
        std::snprintf(m_text, sizeof m_text, "%d", index + 1);
    }
    notifyAll();
    // The lettering model has no slot of its own, so a new selection reaches its observers only
    // through this call.
    m_lettering->notifyAll();
}

float CUICEbyCombinedDesign::CModelStopLayerSelector::getValue() { return static_cast<float>(owner().getCurrentStopLayerIndex()); }
float CUICEbyCombinedDesign::CModelStopLayerSelector::getMax() { return static_cast<float>(owner().getStopLayerCount() - 1); }
void CUICEbyCombinedDesign::CModelStopLayerSelector::setValue(float value) { owner().setCurrentStopLayer(truncated(value)); }

// Gives a new model for one layer on each call; the selector keeps no hold on it.
UIF::CUIFPresentationModel* CUICEbyCombinedDesign::CModelStopLayerSelector::getItemModel(float value)
{
    return new CModelColor(&owner(), truncated(value));
}

UIF::IUIFTextProvider* CUICEbyCombinedDesign::CModelStopLayerSelector::getValueTextProvider()
{
    // The text is built on first demand and reused until update empties it. Index 2 of 7 layers
    // reads "3/7"; a change of layer or count that skips update would leave the old text standing.
    if (m_text[0] == '\0') {
        std::snprintf(m_text, sizeof m_text, "%d/%d", truncated(getValue()) + 1, owner().getStopLayerCount());
    }
    return TBufferValueModel::getValueTextProvider();
}

void CUICEbyCombinedDesign::CModelStopLayerSelector::update()
{
    m_text[0] = '\0';
    // Both side models exist only once someone has asked for them.
    if (!m_type.isNull()) m_type->notifyAll();
    if (!m_bright.isNull()) m_bright->notifyAll();
    notifyAll();
}

// Made at the first call and then shared. The selector holds it, so update can pass changes on to
// it.
CUICEbyCombinedDesign::CModelStopLayerSelector::CModelStopLayerType* CUICEbyCombinedDesign::CModelStopLayerSelector::getStopLayerTypeModel()
{
    if (m_type.isNull()) m_type = new CModelStopLayerType(&owner());
    return m_type.get();
}

CUICEbyCombinedDesign::CModelStopLayerSelector::CModelBrightColor* CUICEbyCombinedDesign::CModelStopLayerSelector::getBrightColorModel()
{
    if (m_bright.isNull()) m_bright = new CModelBrightColor(&owner());
    return m_bright.get();
}

// The index is fixed but the layer is looked up at each call, so a model that outlives its layer
// gives 0. Embroidery gives 0 as well, so the value alone does not tell the two apart.
float CUICEbyCombinedDesign::CModelStopLayerSelector::CModelColor::getValue()
{
    UEPI::IStopLayer* layer = owner().getStopLayer(m_index);
    return layer == nullptr ? 0.0F : static_cast<float>(classifyStopLayerTool(layer));
}

UIF::IUIFBitmapProvider* CUICEbyCombinedDesign::CModelStopLayerSelector::CModelColor::getBitmapProvider()
{
    UEPI::IStopLayer* layer = owner().getStopLayer(m_index);
    if (layer == nullptr) return nullptr;
    const UIF::CUIFColor colour = owner().getStopLayerColor(layer);
    // A new swatch each time; storing it drops the model's hold on the one before, so a caller who
    // keeps that one needs a reference of its own.
    m_swatch = new UIF::CUIFColorBitmapProvider(colour, colour, UIF::CUIFAlignment());
    return m_swatch.get();
}

UIF::IUIFTextProvider* CUICEbyCombinedDesign::CModelStopLayerSelector::CModelColor::getValueTextProvider()
{
    if (owner().getStopLayer(m_index) == nullptr) return nullptr;
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_index + 1);
    m_number = new UIF::CUIFSimpleTextProvider(text, true);
    return m_number.get();
}

bool CUICEbyCombinedDesign::CModelStopLayerSelector::CModelColor::isSelected() { return m_index == owner().getCurrentStopLayerIndex(); }

float CUICEbyCombinedDesign::CModelStopLayerSelector::CModelStopLayerType::getValue()
{
    UEPI::IStopLayer* layer = owner().getCurrentStopLayer();
    return layer == nullptr ? 0.0F : static_cast<float>(classifyStopLayerTool(layer));
}

// Gives 1 when the current layer's colour is bright, and 0 when it is dark or there is no layer.
float CUICEbyCombinedDesign::CModelStopLayerSelector::CModelBrightColor::getValue()
{
    UEPI::IStopLayer* layer = owner().getCurrentStopLayer();
    return layer != nullptr && owner().getStopLayerColor(layer).isBright() ? 1.0F : 0.0F;
}

float CUICEbyCombinedDesign::CModelStopLayerMode::getValue() { return owner().isStopLayerMode() ? 1.0F : 0.0F; }
bool CUICEbyCombinedDesign::CModelStopLayerMode::isSelected() { return owner().isStopLayerMode(); }
// Anything above 0 switches the mode on; 0 and negative values switch it off.
void CUICEbyCombinedDesign::CModelStopLayerMode::setValue(float value) { owner().setStopLayerMode(value > 0.0F); }

void CUICEbyCombinedDesign::CModelStopLayerMode::update()
{
    // The text is the number of stop layers, not the state of the mode, which getValue and
    // isSelected give.
    std::snprintf(m_text, sizeof m_text, "%d", owner().getStopLayerCount());
    notifyAll();
}

float CUICEbyCombinedDesign::CModelHoopPosMode::getValue() { return owner().isHoopPositionMode() ? 1.0F : 0.0F; }
bool CUICEbyCombinedDesign::CModelHoopPosMode::isSelected() { return owner().isHoopPositionMode(); }
void CUICEbyCombinedDesign::CModelHoopPosMode::setValue(float value) { owner().setHoopPositionMode(value > 0.0F); }

// Thread colour ----------------------------------------------------------------------------

void CUICEbyCombinedDesign::CModelCurrentStopLayerThreadColor::refreshSwatch()
{
    // One swatch is made and then altered in place, so a widget holding the provider sees each new
    // colour without fetching it again.
    if (m_swatch.isNull()) m_swatch = new UIF::CUIFColorBitmapProvider;
    UEPI::IStopLayer* layer = owner().getCurrentStopLayer();
    // Without a current layer the swatch keeps its last look instead of turning blank.
    if (layer == nullptr) return;
    std::uint8_t r = 0, g = 0, b = 0;
    owner().getStopLayerColor(layer).getRGB(r, g, b);
    m_swatch->setFillColor(UIF::CUIFColor(r, g, b, 0));
    m_swatch->setFrameColor(UIF::CUIFColor(0, 0, 0, 0));
    m_swatch->setAlignment(UIF::CUIFAlignment(1, 0, 1, 0, true));
    m_swatch->setSize(28, 28);
}

UIF::IUIFBitmapProvider* CUICEbyCombinedDesign::CModelCurrentStopLayerThreadColor::getBitmapProvider()
{
    // Refreshed on demand too, so the colour is current even for a caller who asks before any
    // update.
    refreshSwatch();
    return m_swatch.get();
}

void CUICEbyCombinedDesign::CModelCurrentStopLayerThreadColor::update()
{
    // Must come before notifyAll, so that observers drawing at once from a provider they hold find
    // the new colour.
    refreshSwatch();
    notifyAll();
}

void CUICEbyCombinedDesign::CActionResetTransformations::execute(float)
{
    // An empty combination has nothing to reset, so the engine is left alone and no change is
    // told.
    if (owner().isEmpty()) return;
    owner().resetDesignTransformations(owner().getSelectedDesign());
}

}  // namespace UICEby
