// The base of the simulator window: a window adapter and the host window's window manager,
// which leaves the window-manager operations (title, size, display and root things, the
// building of the content) to the window of a machine model, and hands that window's builder
// every simulator model and action: item models, key, encoder, item, pedal, save, terminate and
// screen-copy actions, the key-LED and context-help models, the fabric view's observer and
// model, and the signal tracks (one manager, made on the first request and kept by the window).
//
// "create" operations return a new object on every call with no reference taken: the widget
// or model that keeps it takes its own. Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UUII/IUUIWindowManager.h"

namespace UIF {
class CUIFPresentationModel;
class CUIFValueModel;
class IUIFActionCB;
class IUIFActionPosCB;
}  // namespace UIF

namespace UICSim {

class CSimFabricObserver;
class CUICSimTrackMgr;
class CUISimActionChangePFEItemValue;
class CUISimActionEncoder;
class CUISimActionKey;
class CUISimActionPedal;
class CUISimActionPressedChangePFEItemValue;
class CUISimActionSavePFEItemValues;
class CUISimActionTerminate;
class CUISimModelContextHelp;
class CUISimModelKeyLED;
class CUISimulation;

class CUISimWin : public UICI::IUIWinAdapter, public UUII::IUUIWindowManager {
public:
    // Copies the machine's display (the window manager's display thing) as a picture: the host
    // writes it as a PNG file, for a desktop without a picture clipboard. Nothing while there
    // is no host window.
    class CActionCopyScreenToClipboard : public UICI::IUIAction {
    public:
        using IUIAction::execute;
        // The value is ignored.
        void execute(float value) override;
    };

    // The application is not owned.
    explicit CUISimWin(CUISimulation* application);
    ~CUISimWin() override;

    CUISimActionChangePFEItemValue* createActionChangePFEItemValue(const std::string& itemName, double value);
    CActionCopyScreenToClipboard* createActionCopyScreenToClipboard();
    CUISimActionEncoder* createActionEncoder(std::int32_t encoder, std::int32_t value);
    // The key code is used as 16 bits.
    CUISimActionKey* createActionKey(std::int32_t keyCode, bool pressed);
    CUISimActionPressedChangePFEItemValue* createActionPressedChangePFEItemValue(const std::string& itemName, double value);
    // The foot control's pedal on the item: slow at the widget's top, full at its bottom, the
    // rest position on release.
    CUISimActionPedal* createActionPedal(const std::string& itemName, double slow, double full, double rest);
    CUISimActionSavePFEItemValues* createActionSavePFEItemValues();
    CUISimActionTerminate* createActionTerminate();
    // The application's observer (null outside its create and terminate steps).
    CSimFabricObserver* getFabricObserver();
    CUISimModelContextHelp* createModelContextHelp();
    // The observer's fabric model; null without an observer.
    UIF::CUIFValueModel* getModelFabric();
    CUISimModelKeyLED* createModelKeyLED(std::int32_t ledId);
    // A new item model (the dial painter with a nonzero angle flag); its value-model part.
    UIF::CUIFValueModel* createModelPFEItem(const std::string& itemName, std::int32_t angleFlag);
    // The track manager, made on the first call.
    CUICSimTrackMgr* getModelTracks();

    CUISimulation* getApplication() const { return m_application; }

private:
    CUISimulation* m_application;
    MMU::CRcPtr<CUICSimTrackMgr> m_tracks;
};

}  // namespace UICSim
