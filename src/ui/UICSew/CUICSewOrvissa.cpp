/*
 * Loads the tree of fabrics and techniques, keeps the selection as two indices, and carries a
 * technique's settings to the machine in timed steps. List queries pass through ensureLoaded,
 * which has the tree streamed in through serialize and create at each level. A choice made in a
 * list ends in selectFabric or selectTechnique, which update the technique list, the parameter
 * models and the page number. Applying runs inside the technique as a small state machine,
 * m_applyStep, driven by apply, onPatternLoaded and receive. Fabrics and techniques point back to
 * the advisor without owning it, so it must outlive them.
 */
#include "ui/UICSew/CUICSewOrvissa.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "framework/THM/CThreadMgr.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/SewMessages.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/CXMLENVParser.h"
#include "serialisation/SERI/Serialize.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UICSew {

namespace {

using PARI::CParameter;

// Size limit handed to readFileBytes: 1u << 20 is 1,048,576 bytes, or 1 MiB.
constexpr std::size_t kAdvisorMaxFileBytes = 1u << 20;

CUICSewOrvissa* s_advisor = nullptr;

// Null covers both a missing parameter and an empty Temp layer, so callers need one test. They
// keep the parameter in a counted pointer while reading, since the raw pointer returned does not
// hold it.
const PARI::CVariant* advisorValueOf(const CParameter* parameter)
{
    if (parameter == nullptr || parameter->isLayerEmpty(CParameter::Temp, true)) return nullptr;
    return parameter->getValue(CParameter::Temp, true);
}

UIF::CUIFSimpleTextProvider* advisorTextOver(const std::string& text)
{
    return new UIF::CUIFSimpleTextProvider(text.empty() ? nullptr : text.c_str(), true);
}

}  // namespace

const std::vector<std::int32_t>& CUICSewOrvissa::appliedIds()
{
    // Balance, tension, repeats, mirrors, cutting space, elongation, skipped stitches, offset,
    // width and length scale, tapering, orientation, darning length, upper balance; needle stop,
    // speed limit and presser-foot pressure.
    static const std::vector<std::int32_t> ids = {12,  13,  14,  23,  34,  37,  39,  128, 167, 183, 203, 213,
                                                  214, 215, 216, 302, 303, 304, 307, 334, 395, 408, 519};
    return ids;
}

// --- techniques -----------------------------------------------------------------------------

CUICSewOrvissa::CFabric::CTechnic::CTechnic(CUICSewOrvissa* advisor) : m_advisor(advisor)
{
    QEL_ASSERT(advisor != nullptr);
}

// The timer and the sewing control both call back into this object, so both are cut off before it
// goes. Unregistering goes through the advisor, which must still be alive here.
CUICSewOrvissa::CFabric::CTechnic::~CTechnic()
{
    stop();
    if (m_registered) m_advisor->getSewControl()->registerSewControlCB(this, false);
}

void CUICSewOrvissa::CFabric::CTechnic::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Label", m_label);
    SERI::stream(context, "Image", m_image);
    SERI::stream(context, "Help", m_help);
    SERI::stream(context, "Parameters", m_parameters);
}

// m_bitmapAsked also remembers the answer "no picture", so the factory is asked once and not at
// each redraw. A picture that turns up later is not noticed.
UIF::IUIFBitmapProvider* CUICSewOrvissa::CFabric::CTechnic::getBitmapProvider()
{
    if (m_bitmapAsked) return m_bitmap.get();
    m_bitmapAsked = true;
    UIF::IUIFBitmapStreamFactory* pictures = UIF::IUIFBitmapStreamFactory::getInstance();
    if (!m_image.empty() && pictures != nullptr && pictures->exists(m_image.c_str())) {
        m_bitmap = new UIF::CUIFLoadableBitmapProvider(m_image.c_str());
    }
    return m_bitmap.get();
}

UIF::IUIFTextProvider* CUICSewOrvissa::CFabric::CTechnic::getValueTextProvider()
{
    // The label steps in whenever no picture was found, so a technique whose named image does not
    // exist still shows its text.
    if (getBitmapProvider() != nullptr) return nullptr;
    if (m_text.isNull()) m_text = advisorTextOver(m_label);
    return m_text.get();
}

const char* CUICSewOrvissa::CFabric::CTechnic::getHelpTopic()
{
    return m_help.empty() ? nullptr : m_help.c_str();
}

// Step 0 means nothing is awaited, 1 waits for combination mode to end, 2 waits after the stitch
// has loaded. Setting 0 first drops a step left by an earlier apply. If 81 is unknown or false the
// stitch is selected at once; otherwise the first timer tick does it.
void CUICSewOrvissa::CFabric::CTechnic::apply()
{
    m_applyStep = 0;
    const MMU::CRcPtrConst<CParameter> combination = PARI::CMsgPARParameterChanged::getLastParameter(kCombinationModePar);
    if (const PARI::CVariant* value = advisorValueOf(combination.get()); value != nullptr && value->getBool()) {
        sendBool(kCombinationModePar, false);
        m_applyStep = 1;
    }
    if (m_applyStep == 0) {
        selectStitch();
    } else {
        restartTimer();
    }
}

void CUICSewOrvissa::CFabric::CTechnic::selectStitch()
{
    const MMU::CRcPtrConst<CParameter> number = m_parameters.getById(kNumberPar);
    const PARI::CVariant* value = advisorValueOf(number.get());
    // Without a usable stitch number the apply ends here, before any recommended value is
    // requested.
    if (value == nullptr || !value->isScalar()) return;
    CUICSewControl* control = m_advisor->getSewControl();
    // Registered before the selection, so a load reported during that very call is not missed. The
    // flag keeps a repeated apply from registering twice.
    if (!m_registered) control->registerSewControlCB(this, true);
    m_registered = true;
    if (!control->selectPatternByNumber(value->getLong())) {
        // Not found: a later load of another stitch must not set this technique's values.
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CUICSewOrvissa: stitch ", value->getLong(),
                  " of ", m_label, " not found");
        control->registerSewControlCB(this, false);
        m_registered = false;
    }
}

// Starts a full wait from now, whatever was running. The timer is periodic, so receive must stop
// it once no step is left.
void CUICSewOrvissa::CFabric::CTechnic::restartTimer()
{
    stop();
    startPeriodic(kApplyStepMs);
}

// Each load reported while registered begins the wait again: a second load 400 ms after the first
// puts the tick 1000 ms after the first.
void CUICSewOrvissa::CFabric::CTechnic::onPatternLoaded(const CConstNodePtr&)
{
    m_applyStep = 2;
    restartTimer();
}

void CUICSewOrvissa::CFabric::CTechnic::receive(const MSGI::CMsgTimer&)
{
    if (m_applyStep == 1) {
        // Cleared before selectStitch, because onPatternLoaded may set step 2 during that call.
        // Clearing it afterwards would lose that step, and the test at the end would stop the
        // timer.
        m_applyStep = 0;
        selectStitch();
    } else if (m_applyStep == 2) {
        if (MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance(); manager != nullptr && manager->getMsgBus() != nullptr) {
            manager->getMsgBus()->send(new MSBI::CMsgSewResetStitchSettings(MSBI::CMsgSewResetStitchSettings::USER, 1));
        }
        // Holds up this thread so that the reset sent over the bus can take effect first; a reset
        // carried out later could undo the values sent next.
        std::this_thread::sleep_for(std::chrono::milliseconds(kResetWaitMs));
        sendRecommended();
        m_applyStep = 0;
        // From here on, a stitch picked by hand loads without bringing this technique's values
        // back.
        if (m_registered) m_advisor->getSewControl()->registerSewControlCB(this, false);
        m_registered = false;
    } else {
        m_applyStep = 0;
    }
    // Also ends a tick that found step 0, for instance from a timer still running when apply was
    // called again.
    if (m_applyStep == 0) stop();
}

void CUICSewOrvissa::CFabric::CTechnic::sendRecommended()
{
    const std::vector<std::int32_t>& allowed = appliedIds();
    std::int32_t sent = 0;
    PARI::IParameterSet::CIterator it;
    // The loop has no increment of its own: getAt is the only call in the body that takes the
    // iterator and has to move it on, so it must run before any continue.
    for (m_parameters.begin(it); m_parameters.isValid(it);) {
        const MMU::CRcPtrConst<CParameter> recommended = m_parameters.getAt(it);
        const PARI::CVariant* value = advisorValueOf(recommended.get());
        // The stitch number is passed over without a trace, because selectStitch has already used
        // it.
        if (value == nullptr || recommended->getId() == kNumberPar) continue;
        if (std::find(allowed.begin(), allowed.end(), recommended->getId()) == allowed.end()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "CUICSewOrvissa: ", m_label, " recommends ",
                      recommended->getId(), ", which is not a sewing setting; skipped");
            continue;
        }
        // Within the machine's range when the machine has announced the parameter.
        const MMU::CRcPtrConst<CParameter> machine = PARI::CMsgPARParameterChanged::getLastParameter(recommended->getId());
        // Bounding is done on a clone, so the last announced parameter stays unchanged. With a
        // machine range of 0 to 5, a recommended 7 goes into the clone's Temp layer and is read
        // back as 5. A parameter the machine has not announced is bounded by the recommendation's
        // own clone.
        MMU::CRcPtr<CParameter> bounded(machine.isNull() ? recommended->clone() : machine->clone());
        bounded->setTemp(new PARI::CVariant(*value));
        // Only the id and the bounded value go out, in a new parameter, not the clone with its
        // other layers.
        send(MMU::CRcPtr<CParameter>(
            new CParameter(recommended->getId(), new PARI::CVariant(*bounded->getValue(CParameter::Temp, false)))));
        ++sent;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "CUICSewOrvissa: ", m_label, " applied, ", sent, " settings");
}

// --- fabrics --------------------------------------------------------------------------------

CUICSewOrvissa::CFabric::CFabric(CUICSewOrvissa* advisor) : m_advisor(advisor)
{
    QEL_ASSERT(advisor != nullptr);
}

CUICSewOrvissa::CFabric::~CFabric()
{
    clearTechniques();
}

// The swap empties the member list before the first release, so nobody can reach a half-released
// technique through it. Techniques counted by a load are released; one still at count zero was
// created but never counted, so it is deleted directly.
void CUICSewOrvissa::CFabric::clearTechniques()
{
    std::vector<CTechnic*> techniques;
    techniques.swap(m_techniques);
    for (CTechnic* technique : techniques) {
        if (technique->getRefCount() > 0) {
            technique->release();
        } else {
            delete technique;
        }
    }
}

void CUICSewOrvissa::CFabric::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Label", m_label);
    SERI::stream(context, "Image", m_image);
    SERI::stream(context, "Help", m_help);
    SERI::stream(context, "Technics", m_techniques, *this);
}

SERI::IComplexType* CUICSewOrvissa::CFabric::create(const std::string&)
{
    return new CTechnic(m_advisor);
}

UIF::CUIFPresentationModel* CUICSewOrvissa::CFabric::getItemModel(float value)
{
    // The range is tested before the fraction is cut off: with three techniques, 2.7 gives the
    // third and 3.0 gives null.
    if (value < 0.0f || value >= float(m_techniques.size())) return nullptr;
    return m_techniques[std::size_t(value)];
}

// The selection lives in the advisor, so a fabric reports the same index whether or not it is the
// chosen one.
float CUICSewOrvissa::CFabric::getValue()
{
    return float(m_advisor->getSelectedTechnique());
}

void CUICSewOrvissa::CFabric::setValue(float value)
{
    m_advisor->selectTechnique(std::int32_t(value));
    // Told only after the advisor has changed, so listeners read the new index. The technique
    // list, attached to the chosen fabric, passes the notice on.
    notifyAll();
}

UIF::IUIFBitmapProvider* CUICSewOrvissa::CFabric::getBitmapProvider()
{
    if (m_bitmap.isNull() && !m_image.empty()) m_bitmap = new UIF::CUIFLoadableBitmapProvider(m_image.c_str());
    return m_bitmap.get();
}

UIF::IUIFTextProvider* CUICSewOrvissa::CFabric::getValueTextProvider()
{
    // Decided by the image name alone, not by whether the picture exists: a fabric with a named
    // image gets a provider with a null text.
    if (m_text.isNull()) m_text = advisorTextOver(m_image.empty() ? m_label : std::string());
    return m_text.get();
}

const char* CUICSewOrvissa::CFabric::getHelpTopic()
{
    return m_help.empty() ? nullptr : m_help.c_str();
}

bool CUICSewOrvissa::CFabric::isSelected()
{
    // With no fabric chosen the index is -1, getItemModel gives null, and no fabric counts as
    // selected.
    return m_advisor->getItemModel(m_advisor->getValue()) == this;
}

// --- the proxy and the action ---------------------------------------------------------------

CUICSewOrvissa::CProxyValueModel::~CProxyValueModel()
{
    if (!m_source.isNull()) m_source->detach(this);
}

// Detaches while m_source still refers to the old model, then attaches to the new one. Listeners
// are not told here; selectFabric notifies them itself once the page is set.
void CUICSewOrvissa::CProxyValueModel::setSource(UIF::CUIFValueModel* source)
{
    if (source == m_source.get()) return;
    if (!m_source.isNull()) m_source->detach(this);
    m_source = source;
    if (!m_source.isNull()) m_source->attach(this);
}

float CUICSewOrvissa::CProxyValueModel::getMax()
{
    return m_source.isNull() ? 0.0f : m_source->getMax();
}

float CUICSewOrvissa::CProxyValueModel::getMin()
{
    return m_source.isNull() ? -1.0f : m_source->getMin();
}

UIF::CUIFPresentationModel* CUICSewOrvissa::CProxyValueModel::getItemModel(float value)
{
    return m_source.isNull() ? nullptr : m_source->getItemModel(value);
}

float CUICSewOrvissa::CProxyValueModel::getValue()
{
    return m_source.isNull() ? 0.0f : m_source->getValue();
}

void CUICSewOrvissa::CProxyValueModel::setValue(float value)
{
    if (!m_source.isNull()) m_source->setValue(value);
}

CUICSewOrvissa::CActionApplySettings::CActionApplySettings(CUICSewOrvissa* advisor) : m_advisor(advisor)
{
    QEL_ASSERT(advisor != nullptr);
}

void CUICSewOrvissa::CActionApplySettings::execute(float)
{
    m_advisor->applySelected();
}

// --- the advisor ----------------------------------------------------------------------------

CUICSewOrvissa::CUICSewOrvissa(CUICSewControl* control) : m_control(control)
{
    QEL_ASSERT(control != nullptr);
}

// The technique list lets go of its source before the fabrics are released, since that source is
// one of them. The adapters give back the reference taken in getParameterModel.
CUICSewOrvissa::~CUICSewOrvissa()
{
    if (s_advisor == this) s_advisor = nullptr;
    if (!m_techniqueList.isNull()) m_techniqueList->setSource(nullptr);
    clearFabrics();
    for (UICI::CUIParamAdapter* adapter : m_parameterModels) adapter->release();
    m_parameterModels.clear();
}

void CUICSewOrvissa::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Fabrics", m_fabrics, *this);
}

SERI::IComplexType* CUICSewOrvissa::create(const std::string&)
{
    return new CFabric(this);
}

CUICSewOrvissa* CUICSewOrvissa::getInstance()
{
    return s_advisor;
}

bool CUICSewOrvissa::create()
{
    s_advisor = this;
    // This reference is given back at the end of terminate, so the two calls must be paired.
    UIF::CUIFValueModel::addRef();
    m_pageModel = new UIF::CUIFDefaultValueModel(0.0f);
    m_pageModel->setMin(0.0f);
    m_pageModel->setMax(2.0f);
    m_techniqueList = new CProxyValueModel;
    return UICI::IUIThing::create();
}

void CUICSewOrvissa::terminate()
{
    if (s_advisor == this) s_advisor = nullptr;
    UICI::IUIThing::terminate();
    m_pageModel = nullptr;
    if (!m_techniqueList.isNull()) m_techniqueList->setSource(nullptr);
    m_techniqueList = nullptr;
    // Must stay last: it may drop the final reference and destroy the advisor.
    UIF::CUIFValueModel::release();
}

// Clears the technique list's source first, as it may be one of the fabrics about to go. The
// selected indices keep their values, so code that uses them has to check them against the present
// lists.
void CUICSewOrvissa::clearFabrics()
{
    std::vector<CFabric*> fabrics;
    fabrics.swap(m_fabrics);
    if (!m_techniqueList.isNull()) m_techniqueList->setSource(nullptr);
    for (CFabric* fabric : fabrics) {
        if (fabric->getRefCount() > 0) {
            fabric->release();
        } else {
            delete fabric;
        }
    }
}

bool CUICSewOrvissa::loadFromText(const std::string& text)
{
    clearFabrics();
    SERI::CXMLENVParser parser;
    SERI::CXMLENVElement* top = parser.parse(text.data(), std::int32_t(text.size()));
    if (top == nullptr) return false;
    SERI::CXMLENV2ObjStreamer streamer(top);
    streamer.streamComplexType(*this);
    // The advisor holds its fabrics and techniques counted, as the screens do.
    for (CFabric* fabric : m_fabrics) {
        fabric->addRef();
        for (CTechnic* technique : fabric->getTechniques()) technique->addRef();
    }
    // The references are taken before the state is checked, so a half-read tree is given back by
    // clearFabrics in the same way as a complete one.
    if (streamer.getState() == SERI::IStreamer::kStateGood) return true;
    clearFabrics();
    return false;
}

bool CUICSewOrvissa::loadStored()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    // A missing persistence manager counts as a failed load, which lets ensureLoaded go on to the
    // file.
    if (persistence == nullptr) return false;
    clearFabrics();
    const bool loaded = persistence->loadObject(*this);
    for (CFabric* fabric : m_fabrics) {
        fabric->addRef();
        for (CTechnic* technique : fabric->getTechniques()) technique->addRef();
    }
    if (!loaded) clearFabrics();
    return loaded;
}

bool CUICSewOrvissa::loadFile()
{
    std::string text;
    const bool good = FSAI::readFileBytes(kFileName, text, kAdvisorMaxFileBytes) && loadFromText(text);
    if (!good) {
        // Matters when the file could not be read: loadFromText, which empties the list itself,
        // has then not run.
        clearFabrics();
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::In, "Failed to load: ", kFileName);
    }
    return good;
}

void CUICSewOrvissa::ensureLoaded()
{
    // A failure is kept until the advisor is opened again: a redraw does not read the file.
    if (!m_loaded && !m_loadFailed) {
        // The stored object wins; the file is read only when that load fails.
        m_loaded = loadStored() || loadFile();
        m_loadFailed = !m_loaded;
        // Freshly loaded techniques have no thread yet, so a binding made for an earlier list does
        // not count.
        if (m_loaded) m_timersBound = false;
    }
    if (!m_timersBound) {
        bindTimers();
        m_timersBound = true;
    }
}

void CUICSewOrvissa::bindTimers()
{
    OXF::OMThread* thread = THM::CThreadMgr::exists() ? THM::CThreadMgr::instance().getCurrentWorkingThread() : nullptr;
    if (thread == nullptr) return;
    for (CFabric* fabric : m_fabrics) {
        for (CTechnic* technique : fabric->getTechniques()) technique->setThread(thread);
    }
}

void CUICSewOrvissa::clearTimersBound()
{
    m_timersBound = false;
    m_loadFailed = false;
}

float CUICSewOrvissa::getMax()
{
    ensureLoaded();
    // Three fabrics give 2; an empty list gives -1, below the minimum of 0, which marks an empty
    // range.
    return float(m_fabrics.size()) - 1.0f;
}

float CUICSewOrvissa::getMin()
{
    ensureLoaded();
    return 0.0f;
}

UIF::CUIFPresentationModel* CUICSewOrvissa::getItemModel(float value)
{
    ensureLoaded();
    if (value < 0.0f || value >= float(m_fabrics.size())) return nullptr;
    return m_fabrics[std::size_t(value)];
}

float CUICSewOrvissa::getValue()
{
    ensureLoaded();
    return float(m_selectedFabric);
}

// Both indices are set before anyone is notified, so a listener cannot pair the new fabric with
// the old technique. The technique list gets its source before the page changes, so the page opens
// on the right list. An index outside the list, such as -1, leaves no source and returns to page
// 0.
void CUICSewOrvissa::selectFabric(std::int32_t index)
{
    m_selectedFabric = index;
    m_selectedTechnique = -1;
    // An empty parameter takes away the values of the technique chosen before.
    for (UICI::CUIParamAdapter* adapter : m_parameterModels) adapter->onParameterChanged({});
    notifyAll();
    const bool inList = index >= 0 && index < std::int32_t(m_fabrics.size());
    if (!m_techniqueList.isNull()) m_techniqueList->setSource(inList ? m_fabrics[std::size_t(index)] : nullptr);
    if (!m_pageModel.isNull()) m_pageModel->setValue(inList ? 1.0f : 0.0f);
    if (!m_techniqueList.isNull()) m_techniqueList->notifyAll();
}

void CUICSewOrvissa::selectTechnique(std::int32_t index)
{
    m_selectedTechnique = index;
    if (index < 0) {
        // A negative index means going back: to the techniques while a fabric is chosen, otherwise
        // to the fabrics.
        if (!m_pageModel.isNull()) m_pageModel->setValue(m_selectedFabric >= 0 ? 1.0f : 0.0f);
        return;
    }
    // The values are put in place before page 2 is announced, so the page finds them ready.
    for (UICI::CUIParamAdapter* adapter : m_parameterModels) bindParameterModel(adapter);
    if (!m_pageModel.isNull()) m_pageModel->setValue(2.0f);
}

// Checks both indices against the present lists, because a reload can leave fewer entries than
// when the choice was made.
CUICSewOrvissa::CTechnic* CUICSewOrvissa::getSelectedTechniqueObject() const
{
    if (m_selectedFabric < 0 || m_selectedFabric >= std::int32_t(m_fabrics.size())) return nullptr;
    const std::vector<CTechnic*>& techniques = m_fabrics[std::size_t(m_selectedFabric)]->getTechniques();
    if (m_selectedTechnique < 0 || m_selectedTechnique >= std::int32_t(techniques.size())) return nullptr;
    return techniques[std::size_t(m_selectedTechnique)];
}

// Without a valid fabric the adapter is left as it is. With a fabric but no technique it gets an
// empty parameter, otherwise the technique's parameter of the same id.
void CUICSewOrvissa::bindParameterModel(UICI::CUIParamAdapter* adapter)
{
    if (m_selectedFabric < 0 || m_selectedFabric >= std::int32_t(m_fabrics.size())) return;
    CTechnic* technique = getSelectedTechniqueObject();
    adapter->onParameterChanged(technique == nullptr ? MMU::CRcPtrConst<CParameter>()
                                                     : technique->getParameters().getById(adapter->getParamId()));
}

// Keeps one adapter for each id, so repeated requests share it. The advisor holds its own
// reference until it is destroyed, and each request binds the adapter to the current choice again.
UIF::CUIFValueModel* CUICSewOrvissa::getParameterModel(std::int32_t id)
{
    auto found = std::find_if(m_parameterModels.begin(), m_parameterModels.end(),
                              [&](UICI::CUIParamAdapter* adapter) { return adapter->getParamId() == id; });
    UICI::CUIParamAdapter* adapter = nullptr;
    if (found == m_parameterModels.end()) {
        adapter = new UICI::CUIParamAdapter(id);
        adapter->addRef();
        m_parameterModels.push_back(adapter);
    } else {
        adapter = *found;
    }
    bindParameterModel(adapter);
    return adapter;
}

void CUICSewOrvissa::applySelected()
{
    // With no valid choice, applying does nothing.
    if (CTechnic* technique = getSelectedTechniqueObject()) technique->apply();
}

CUICSewOrvissa::CActionApplySettings* CUICSewOrvissa::createApplySettingsAction()
{
    return new CActionApplySettings(this);
}

}  // namespace UICSew
