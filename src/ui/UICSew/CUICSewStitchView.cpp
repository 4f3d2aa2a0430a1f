/*
 * Keeps named stitch views in a map shared by the process and sets up the mapping through which a
 * widget draws its stitches. captureFocus ties a widget to a view, prepareMapping sets the mapping
 * by mappingMode, and setZoom and setOrigin change it and invalidate the captured widget. In mode
 * 5 a pointer parameter change goes through receive to follow, which sets the origin at once or
 * leaves it to a fader that moves it through onPosition. Lookup by name and following must run on
 * the window thread.
 */
#include "ui/UICSew/CUICSewStitchView.h"

#include <map>
#include <memory>

#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"
#include "ui/UICSew/PackageObjects.h"
#include "ui/UIF/CUIFFader.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSew {

namespace {

std::map<std::string, CUICSewStitchView*, std::less<>>& registry()
{
    // Views are receivers bound to the window thread: made once, never destroyed.
    static auto* views = new std::map<std::string, CUICSewStitchView*, std::less<>>;
    return *views;
}

// One value for all views, not one per view. It starts at 0, so pattern 0, if followed first, is
// shown with no transition.
std::int32_t s_lastFollowedPattern = 0;

}  // namespace

float CUICSewStitchView::CModelZoom::getValue()
{
    return m_view->getMapping().getZoom();
}

void CUICSewStitchView::CModelZoom::setValue(float value)
{
    m_view->setZoom(value);
}

void CUICSewStitchView::CActionCaptureFocus::execute(PegThing* source)
{
    m_view->captureFocus(dynamic_cast<UIF::CUIFWidget*>(source));
}

void CUICSewStitchView::CActionReleaseFocus::execute(PegThing*)
{
    m_view->captureFocus(nullptr);
}

CUICSewStitchView::CActionMappingTransition::~CActionMappingTransition()
{
    stop();
}

void CUICSewStitchView::CActionMappingTransition::onPosition(PegThing*, std::int32_t x, std::int32_t y)
{
    m_view->setOrigin(x, y);
}

void CUICSewStitchView::CActionMappingTransition::startTransition(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                                                                  std::int32_t toY)
{
    // Stopping the running fader first keeps two of them from moving the origin at once. The new
    // one takes a start and a distance, not an end: from x 1000 to 4000 it gets 1000 and 3000.
    stop();
    m_fader = new UIF::CUIFFader(1, fromX, fromY, toX - fromX, toY - fromY, 4, kTransitionMs, this);
    m_fader->execute(nullptr);
}

bool CUICSewStitchView::CActionMappingTransition::isRunning() const
{
    return !m_fader.isNull() && m_fader->isActive();
}

void CUICSewStitchView::CActionMappingTransition::stop()
{
    if (m_fader.isNull()) return;
    // The fader holds this action; let it go first.
    MMU::CRcPtr<UIF::CUIFFader> fader = m_fader;
    // The local reference keeps the fader alive until its timer is killed and its action dropped.
    // With m_fader already null, isRunning reports false and a nested stop returns at once.
    m_fader = nullptr;
    fader->KillTimer(0);
    fader->setTransitionAction(nullptr);
}

CUICSewStitchView::CUICSewStitchView(std::string name) : m_name(std::move(name)), m_transition(new CActionMappingTransition(this))
{
    subscribe(kPointerParameter, true);
}

CUICSewStitchView::~CUICSewStitchView()
{
    m_transition->stop();
}

CUICSewStitchView* CUICSewStitchView::getOrCreate(const char* name)
{
    if (!name) return nullptr;
    checkOnWindowThread();
    auto& views = registry();
    const auto found = views.find(std::string_view(name));
    if (found != views.end()) return found->second;
    auto* view = new CUICSewStitchView(name);
    views.emplace(view->m_name, view);
    return view;
}

CUICSewStitchView* CUICSewStitchView::find(const char* name)
{
    if (!name) return nullptr;
    checkOnWindowThread();
    const auto& views = registry();
    const auto found = views.find(std::string_view(name));
    return found == views.end() ? nullptr : found->second;
}

CUICSewStitchView::CModelZoom* CUICSewStitchView::getZoomModel(const char* name)
{
    CUICSewStitchView* view = find(name);
    return view ? view->getZoomModel() : nullptr;
}

void CUICSewStitchView::forgetSnapshot(const CUICSewStitchSnapshot* snapshot)
{
    for (auto& [name, view] : registry()) {
        if (view->m_snapshot != nullptr && static_cast<const CUICSewStitchSnapshot*>(view->m_snapshot) == snapshot) {
            view->m_snapshot = nullptr;
        }
    }
}

void CUICSewStitchView::resetViews()
{
    auto& views = registry();
    for (auto& entry : views) delete entry.second;
    views.clear();
    s_lastFollowedPattern = 0;
}

CUICSewStitchView::CModelZoom* CUICSewStitchView::getZoomModel()
{
    if (m_zoomModel.isNull()) m_zoomModel = new CModelZoom(this);
    return m_zoomModel.get();
}

void CUICSewStitchView::captureFocus(UIF::CUIFWidget* widget)
{
    m_widget = widget;
    if (!widget) return;
    const PegRect area = widget->mClient.Shrunk(2);
    // Mode 1 is fitted here and left alone by prepareMapping, so a zoom or origin changed
    // afterwards survives redrawing.
    if (m_snapshot && mappingMode == 1) {
        std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        m_snapshot->getExtent(minX, maxX, minY, maxY, false, true);
        m_mapping.fit(minX, minY, maxX, maxY, area.wLeft, area.wTop, area.wRight, area.wBottom, true);
    } else if (mappingMode == 4) {
        m_mapping.setDstCenterX((widget->mClient.wLeft + widget->mClient.wRight - xAdjustment) / 2);
        m_mapping.setDstCenterY(widget->mClient.wTop + yOffset);
        m_mapping.setSrcCenterX(0);
        m_mapping.setSrcCenterY(0);
    }
}

void CUICSewStitchView::prepareMapping(UIF::CUIFWidget* widget, CUICSewStitchSnapshot* snapshot)
{
    const PegRect client = widget->mClient;
    const PegRect area = client.Shrunk(2);
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Modes 0, 2 and 3 are fitted anew to the snapshot's extent on each call. Mode 4 puts source
    // point 0,0 in the middle of the width, yOffset below the top: a client from 10 to 210 gives x
    // 110.
    switch (mappingMode) {
    case 0:
    case 2:
    case 3:
        snapshot->getExtent(minX, maxX, minY, maxY, false, true);
        if (mappingMode == 0) {
            m_mapping.fit(minX, minY, maxX, maxY, area.wLeft, area.wTop, area.wRight, area.wBottom, true);
        } else {
            m_mapping.fitRotated(minX, minY, maxX, maxY, area.wLeft, area.wTop, area.wRight, area.wBottom, mappingMode == 2);
        }
        break;
    case 4:
        m_mapping.setDstCenterX((client.wLeft + client.wRight) / 2);
        m_mapping.setDstCenterY(client.wTop + yOffset);
        m_mapping.setSrcCenterX(0);
        m_mapping.setSrcCenterY(0);
        break;
    case 5:
        follow(m_snapshot);
        m_mapping.setDstCenterX((client.wLeft + client.wRight) / 2);
        m_mapping.setDstCenterY(client.wTop + yOffset);
        break;
    default:
        break;
    }
}

void CUICSewStitchView::follow(CUICSewStitchSnapshotPattern* snapshot)
{
    checkOnWindowThread();
    if (!snapshot) return;
    const std::optional<std::vector<std::int32_t>> pointer = lastLongs(kPointerParameter);
    // Three values are needed: the pattern and the two that getStitchPosition takes. A missing
    // parameter, a shorter list or a negative pattern leaves the origin where it is.
    if (!pointer || pointer->size() <= 2) return;
    const std::int32_t pattern = (*pointer)[0];
    if (pattern < 0) return;
    std::int32_t x = 0, y = 0;
    snapshot->getStitchPosition(pattern, (*pointer)[1], (*pointer)[2], x, y);
    // Small sideways offsets count as centred: x 4600 becomes 0, while 4601 is kept.
    if (x >= -kFollowDeadZone && x <= kFollowDeadZone) x = 0;
    // Without a widget the last pattern isn't updated, so the change can still be animated once
    // one is captured. Within the same pattern, positions that arrive during a transition are
    // dropped, as they would pull the origin off the fader's path.
    if (m_widget && pattern != s_lastFollowedPattern) {
        s_lastFollowedPattern = pattern;
        m_transition->startTransition(m_mapping.getSrcCenterX(), m_mapping.getSrcCenterY(), x, y);
    } else if (!isTransitionRunning()) {
        setOrigin(x, y);
    }
}

void CUICSewStitchView::setZoom(float zoom)
{
    // This also ends the round trip when a listener of the zoom model writes the same value back
    // through setValue.
    if (zoom == m_mapping.getZoom()) return;
    m_mapping.setZoom(zoom);
    if (!m_zoomModel.isNull()) m_zoomModel->notifyAll();
    if (m_widget) m_widget->invalidate(false);
}

void CUICSewStitchView::setOrigin(std::int32_t x, std::int32_t y)
{
    m_mapping.setSrcCenterX(x);
    m_mapping.setSrcCenterY(y);
    if (m_widget) m_widget->invalidate(false);
}

bool CUICSewStitchView::isTransitionRunning() const
{
    return m_transition->isRunning();
}

void CUICSewStitchView::receive(const PARI::CMsgPARParameterChanged&)
{
    if (m_widget && mappingMode == 5) follow(m_snapshot);
}

}  // namespace UICSew
