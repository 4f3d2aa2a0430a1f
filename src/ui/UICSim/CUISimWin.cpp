/*
 * Supplies the builder of a machine's window with its parts. Most methods are plain factories that
 * return a fresh object and keep no pointer to it. The exceptions are the track manager, which the
 * window holds and returns again on later calls, and the fabric observer and its model, which are
 * reached through the application and can be null.
 */
#include "ui/UICSim/CUISimWin.h"

#include "ui/UICSim/CSimFabricObserver.h"
#include "ui/UICSim/CUICSimModelPFEItem.h"
#include "ui/UICSim/CUICSimTrackMgr.h"
#include "ui/UICSim/CUISimActions.h"
#include "ui/UICSim/CUISimModelContextHelp.h"
#include "ui/UICSim/CUISimModelKeyLED.h"
#include "ui/UICSim/CUISimulation.h"
#include "ui/UUII/CUUIWinThread.h"

namespace UICSim {

void CUISimWin::CActionCopyScreenToClipboard::execute(float)
{
    // The window thread is asked, not made: without it there is no host window to copy.
    if (UUII::CUUIWinThread* window = UUII::CUUIWinThread::findInstance()) window->copyScreenToClipboard();
}

CUISimWin::CUISimWin(CUISimulation* application) : m_application(application) {}

// Drops the window's reference to the track manager while the application pointer and the base
// parts still exist.
CUISimWin::~CUISimWin()
{
    m_tracks = nullptr;
}

CUISimActionChangePFEItemValue* CUISimWin::createActionChangePFEItemValue(const std::string& itemName, double value)
{
    return new CUISimActionChangePFEItemValue(itemName, value);
}

CUISimWin::CActionCopyScreenToClipboard* CUISimWin::createActionCopyScreenToClipboard()
{
    return new CActionCopyScreenToClipboard;
}

CUISimActionEncoder* CUISimWin::createActionEncoder(std::int32_t encoder, std::int32_t value)
{
    return new CUISimActionEncoder(encoder, value);
}

// The cast keeps the low 16 bits: 65537 becomes key 1, and -1 becomes 65535, which is outside the
// codes that move the key-sense item.
CUISimActionKey* CUISimWin::createActionKey(std::int32_t keyCode, bool pressed)
{
    return new CUISimActionKey(static_cast<std::uint16_t>(keyCode), pressed);
}

CUISimActionPressedChangePFEItemValue* CUISimWin::createActionPressedChangePFEItemValue(const std::string& itemName, double value)
{
    return new CUISimActionPressedChangePFEItemValue(itemName, value);
}

CUISimActionPedal* CUISimWin::createActionPedal(const std::string& itemName, double slow, double full, double rest)
{
    return new CUISimActionPedal(itemName, slow, full, rest);
}

CUISimActionSavePFEItemValues* CUISimWin::createActionSavePFEItemValues()
{
    return new CUISimActionSavePFEItemValues;
}

CUISimActionTerminate* CUISimWin::createActionTerminate()
{
    return new CUISimActionTerminate;
}

// Ask again for each use instead of keeping the pointer: the application deletes the observer in
// its terminate step, and this then returns null.
CSimFabricObserver* CUISimWin::getFabricObserver()
{
    return m_application != nullptr ? m_application->getFabricObserver() : nullptr;
}

CUISimModelContextHelp* CUISimWin::createModelContextHelp()
{
    return new CUISimModelContextHelp;
}

// A window built before the application's create step gets null here, so the caller has to check
// the result.
UIF::CUIFValueModel* CUISimWin::getModelFabric()
{
    CSimFabricObserver* observer = getFabricObserver();
    return observer != nullptr ? observer->getModelFabric() : nullptr;
}

CUISimModelKeyLED* CUISimWin::createModelKeyLED(std::int32_t ledId)
{
    return new CUISimModelKeyLED(ledId);
}

// The object is handed out as its value-model base, so callers need not know the item model's
// class.
UIF::CUIFValueModel* CUISimWin::createModelPFEItem(const std::string& itemName, std::int32_t angleFlag)
{
    return new CUICSimModelPFEItem(itemName, angleFlag);
}

// The window's own reference keeps the manager alive between calls, so a caller that needs it for
// longer than the window has to take one too.
CUICSimTrackMgr* CUISimWin::getModelTracks()
{
    if (m_tracks.isNull()) m_tracks = new CUICSimTrackMgr;
    return m_tracks.get();
}

}  // namespace UICSim
