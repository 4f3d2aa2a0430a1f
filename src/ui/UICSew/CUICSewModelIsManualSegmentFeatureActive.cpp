/*
 * Derives one value from the adapters of 61 and 301 and a local dismissal flag. The bindings
 * report adapter changes through onModelChanged, while the subscriptions deliver announcements to
 * receive, which lifts the dismissal.
 */
#include "ui/UICSew/CUICSewModelIsManualSegmentFeatureActive.h"

#include "framework/TCSI/Assertion.h"

namespace UICSew {

namespace {
constexpr std::int32_t kSegmentManualPar = 61;
constexpr std::int32_t kSegmentTaperingPar = 301;
}  // namespace

CUICSewModelIsManualSegmentFeatureActive::CUICSewModelIsManualSegmentFeatureActive(UICI::CUIParameters* parameters)
    : m_parameters(parameters)
{
    QEL_ASSERT(parameters != nullptr);
}

CUICSewModelIsManualSegmentFeatureActive::~CUICSewModelIsManualSegmentFeatureActive()
{
    m_manual.unbind(this);
    m_tapering.unbind(this);
}

bool CUICSewModelIsManualSegmentFeatureActive::create()
{
    UIF::CUIFValueModel::addRef();
    m_manual.bind(m_parameters, kSegmentManualPar, this);
    m_tapering.bind(m_parameters, kSegmentTaperingPar, this);
    subscribe(kSegmentManualPar, true);
    subscribe(kSegmentTaperingPar, true);
    return true;
}

void CUICSewModelIsManualSegmentFeatureActive::terminate()
{
    m_manual.unbind(this);
    m_tapering.unbind(this);
    UIF::CUIFValueModel::release();
}

float CUICSewModelIsManualSegmentFeatureActive::getValue()
{
    // The dismissal hides both features though their parameters stay as they are. With both
    // selected the result is 2, as tapering is asked first.
    if (m_dismissed) return 0.0f;
    if (m_tapering.visible() && m_tapering.get()->isSelected()) return 2.0f;
    if (m_manual.visible() && m_manual.get()->isSelected()) return 1.0f;
    return 0.0f;
}

void CUICSewModelIsManualSegmentFeatureActive::setValue(float value)
{
    // Only 0 has an effect; features cannot be switched on here.
    if (value != 0.0f) return;
    m_dismissed = true;
    notifyAll();
}

void CUICSewModelIsManualSegmentFeatureActive::receive(const PARI::CMsgPARParameterChanged&)
{
    // Without a dismissal nothing changes here, so listeners are not notified.
    if (!m_dismissed) return;
    m_dismissed = false;
    notifyAll();
}

}  // namespace UICSew
