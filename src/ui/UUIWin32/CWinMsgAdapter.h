// The host window of the machine's display, over SDL: run opens the window (its client size
// from the window manager, its position from the registry, else centred on the desktop),
// builds the kit's screen, message queue and presentation manager and runs the presentation
// loop in it; waitForEvents is the window's pump. Input becomes the machine's input:
// - the left mouse button and mouse moves become pointing-device messages
//   (CMsgPDCPointingStateChanged, Button 1, client position), sent once messaging has started;
//   the adapter receives them like any other receiver and turns them into pen messages (10
//   and 11 pushed, 9 folded); the mouse stays captured while the button is held, so that a
//   release outside the window still arrives;
// - the wheel becomes a zoom (43) of 1.2 away from the user and 0.8 towards the user;
// - two-finger touch becomes gestures (CGestureDecoder), keys key messages (CKeyTranslator);
//   Control+C also copies the display to a PNG file (CPegWinScreen);
// - a 50 ms tick drives the kit's timers (it rests while none runs); an exposed window is
//   drawn again;
// - closing the window ends the presentation loop and the rest of the system keeps running,
//   unless the window manager takes the close over (IUUIWindowManager::onCloseRequested).
// Without a display (or with the offscreen driver asked for) everything runs the same on
// SDL's offscreen driver.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "interfaces/PDCI/PointingMessages.h"
#include "ui/UUII/IUUIWinMsgAdapter.h"
#include "ui/UUIWin32/CGestureDecoder.h"
#include "ui/UUIWin32/CKeyTranslator.h"

class PegPresentationManager;
struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace UUII {
class CQelPegMessageQueue;
}

namespace UUIWin32 {

class CPegWinScreen;

class CWinMsgAdapter final : public UUII::IUUIWinMsgAdapter,
                             public PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedReceiver,
                             public PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender {
public:
    static constexpr std::uint32_t kTickMs = 50;

    // On the window thread (its pointing messages are handled there).
    CWinMsgAdapter();
    ~CWinMsgAdapter() override;

    void run(SYMI::CConfirmationTokenPtr token) override;
    void wakeUp() override;
    void waitForEvents(OXF::OMEventQueue& queue) override;
    void copyScreenToClipboard() override;
    void receive(const PDCI::CMsgPDCPointingStateChanged& message) override;

    // The adapter that exists, or null.
    static CWinMsgAdapter* getCurrent();
    SDL_Window* getWindow() const { return m_window; }
    CPegWinScreen* getScreen() const { return m_screen; }
    PegPresentationManager* getPresentation() const { return m_presentation; }
    // The data-root path of the last screen copy, or empty; once it is written (up to 10 s).
    const std::string& getLastScreenCopy() const;
    bool isPenDown() const { return m_penDown; }
    // Whether the kit's tick runs (window thread).
    bool isTicking() const { return m_timer != 0; }
    // Handles one host event as the pump does (window thread).
    void handleEvent(const SDL_Event& event);

private:
    bool startVideo();
    void handleWindowEvent(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    void handleText(const char* text);
    void handleFinger(const SDL_Event& event);
    void point(std::int32_t action, std::int32_t x, std::int32_t y);
    void push(const PegMessage& message);
    void pushKey(const CKeyTranslator::CResult& result);
    void updateCursor();
    void closeWindow();
    // Before the pump waits: the tick runs only while the kit has timers.
    void updateTick();

    SDL_Window* m_window = nullptr;
    CPegWinScreen* m_screen = nullptr;
    UUII::CQelPegMessageQueue* m_queue = nullptr;
    PegPresentationManager* m_presentation = nullptr;
    int m_timer = 0;
    std::uint64_t m_tickStart = 0;
    bool m_videoStarted = false;
    std::atomic<bool> m_ownWait{false};  // read by the threads that wake the pump
    SDL_Cursor* m_arrow = nullptr;
    SDL_Cursor* m_hand = nullptr;
    bool m_handShown = false;
    std::int32_t m_mouseX = 0;
    std::int32_t m_mouseY = 0;
    std::uint32_t m_keyMod = 0;
    bool m_buttonHeld = false;
    bool m_penDown = false;
    CKeyTranslator m_keys;
    CGestureDecoder m_gestures;
    std::string m_lastCopy;
};

}  // namespace UUIWin32
