#include "ui/UUIWin32/CWinMsgAdapter.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "framework/OXF/OMEventQueue.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "platform/Keyboard.h"
#include "platform/ToolWindowPresenter.h"
#include "platform/peg/PegCharacters.h"
#include "platform/peg/PegPresentationManager.h"
#include "system/SYM/CSystemMGR.h"
#include "system/VER/CVersionInfo.h"
#include "ui/UUII/CQelPegMessageQueue.h"
#include "ui/UUII/CUUIWinThread.h"
#include "ui/UUII/IUUIMGR.h"
#include "ui/UUIWin32/CPegWinScreen.h"
#include "ui/UUIWin32/CWindowPosition.h"
#include "ui/UUIWin32/TraceChannel.h"

namespace UUIWin32 {

namespace {

std::atomic<CWinMsgAdapter*> s_current{nullptr};

// What other threads (the senders of events, SDL's timer thread) use to wake the pump. It
// never goes away, so that a late timer call finds it.
// Set while this thread pushes one of the pump's own events: push wakes the pump itself once
// the event is queued, so the watcher need not wake it before.
thread_local bool t_pushingOwnEvent = false;

struct CWakeUp {
    std::atomic<std::uint32_t> wakeType{0};  // the tick is wakeType + 1
    std::atomic<bool> wakePending{false};
    std::atomic<bool> tickPending{false};
    std::mutex lock;
    std::condition_variable changed;
    bool signalled = false;

    // False when no such event waits for the pump (none could be pushed).
    bool push(std::uint32_t type, std::atomic<bool>& pending)
    {
        if (type == 0) return false;
        if (pending.exchange(true)) return true;
        SDL_Event event{};
        event.type = type;
        t_pushingOwnEvent = true;
        const bool pushed = SDL_PushEvent(&event) == 1;
        t_pushingOwnEvent = false;
        if (!pushed) {
            pending.store(false);
            return false;
        }
        // SDL tells its watchers before the event is in its queue: the pump is woken only now
        // that the event is there, so that it finds it on the first look.
        signal();
        return true;
    }
    void signal()
    {
        {
            std::lock_guard guard(lock);
            signalled = true;
        }
        changed.notify_one();
    }
};

CWakeUp& wake()
{
    static auto* w = new CWakeUp;
    return *w;
}

// Every event that enters SDL's queue wakes a pump that does not wait in SDL itself, except the
// marker SDL puts at the end of each poll (that would wake the pump for ever) and the pump's own
// events, whose push wakes it.
int onEventAdded(void*, SDL_Event* event)
{
    if (t_pushingOwnEvent || (event && event->type == SDL_POLLSENTINEL)) return 1;
    wake().signal();
    return 1;
}

std::uint32_t onTick(std::uint32_t, void*)
{
    CWakeUp& w = wake();
    w.push(w.wakeType.load() + 1, w.tickPending);
    return CWinMsgAdapter::kTickMs;
}

std::uint32_t keyFlags(std::uint32_t mod)
{
    std::uint32_t flags = 0;
    if (mod & KMOD_SHIFT) flags |= KF_SHIFT;
    if (mod & KMOD_CTRL) flags |= KF_CTRL;
    if (mod & KMOD_ALT) flags |= KF_ALT;
    if (mod & KMOD_SCROLL) flags |= KF_SCROLLLOCK;
    if (mod & KMOD_NUM) flags |= KF_NUMLOCK;
    if (mod & KMOD_CAPS) flags |= KF_CAPSLOCK;
    return flags;
}

// The PC keyboard's virtual key code of an SDL key.
int virtualKey(SDL_Keycode key)
{
    using K = CKeyTranslator;
    switch (key) {
    case SDLK_DELETE: return K::VK_DELETE;
    case SDLK_INSERT: return K::VK_INSERT;
    case SDLK_HOME: return K::VK_HOME;
    case SDLK_END: return K::VK_END;
    case SDLK_PAGEUP: return K::VK_PRIOR;
    case SDLK_PAGEDOWN: return K::VK_NEXT;
    case SDLK_UP: return K::VK_UP;
    case SDLK_DOWN: return K::VK_DOWN;
    case SDLK_LEFT: return K::VK_LEFT;
    case SDLK_RIGHT: return K::VK_RIGHT;
    case SDLK_LALT:
    case SDLK_RALT: return K::VK_MENU;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return K::VK_CONTROL;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return K::VK_SHIFT;
    case SDLK_CAPSLOCK: return K::VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return K::VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return K::VK_SCROLL;
    case SDLK_TAB: return K::VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_ESCAPE: return 27;
    default:
        if (key >= SDLK_F1 && key <= SDLK_F12) return K::VK_F1 + (key - SDLK_F1);
        if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
        if (key >= 32 && key < 127) return int(key);
        return 0xFF;
    }
}

// The window manager of the host manager, else a default one.
UUII::IUUIWindowManager& windowManager()
{
    if (UUII::IUUIMGR* host = UUII::IUUIMGR::findInstance()) return *host->getWindowManager();
    static UUII::IUUIMGR::CDefaultWindowManager fallback;
    return fallback;
}

bool isOffscreen(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

CWinMsgAdapter::CWinMsgAdapter() : MSGI::TMsgReceiver<PDCI::CMsgPDCPointingStateChanged>(NotSubscribed{})
{
    s_current.store(this);
    subscribe();
}

CWinMsgAdapter::~CWinMsgAdapter()
{
    unsubscribe();
    if (m_timer != 0) SDL_RemoveTimer(m_timer);
    PegThing::SetPresentationManagerPtr(nullptr);
    PegThing::SetMessageQueuePtr(nullptr);
    PegThing::SetScreenPtr(nullptr);
    delete m_presentation;
    delete m_queue;
    delete m_screen;
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_arrow) SDL_FreeCursor(m_arrow);
    if (m_hand) SDL_FreeCursor(m_hand);
    if (m_videoStarted) {
        host::ToolWindowPresenter::videoStopping();
        wake().wakeType.store(0);
        SDL_DelEventWatch(onEventAdded, nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
        SDL_Quit();
    }
    CWinMsgAdapter* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

CWinMsgAdapter* CWinMsgAdapter::getCurrent()
{
    return s_current.load();
}

bool CWinMsgAdapter::startVideo()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window's own surface, not one through a renderer (which remakes the window).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a display to connect to, the window library's own probes only print lines of
    // their own: the display goes offscreen at once, and says why.
    if (!isOffscreen(SDL_GetHint(SDL_HINT_VIDEODRIVER)) && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the display runs without a window");
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (isOffscreen(driver)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The display cannot start: ", SDL_GetError());
            return false;
        }
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "No display (", SDL_GetError(),
                  "): the display runs without a window");
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The display cannot start: ", SDL_GetError());
            return false;
        }
    }
    m_videoStarted = true;
    m_ownWait = isOffscreen(SDL_GetCurrentVideoDriver());
    const std::uint32_t types = SDL_RegisterEvents(2);
    // What an earlier window left pending went with its SDL.
    wake().wakePending.store(false);
    wake().tickPending.store(false);
    wake().wakeType.store(types == std::uint32_t(-1) ? 0 : types);
    SDL_AddEventWatch(onEventAdded, nullptr);
    // The tool windows of other threads are shown through this pump.
    host::ToolWindowPresenter::videoStarted([this] { wakeUp(); });
    return true;
}

void CWinMsgAdapter::run(SYMI::CConfirmationTokenPtr token)
{
    if (!startVideo()) return;
    UUII::IUUIWindowManager& windows = windowManager();
    std::int32_t width = 320;
    std::int32_t height = 240;
    windows.getSize(width, height);
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);

    std::int32_t x = 20;
    std::int32_t y = 20;
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(0, &desktop) == 0) {
        x = desktop.x + (desktop.w - width) / 2;
        y = desktop.y + (desktop.h - height) / 2;
        CWindowPosition::load(x, y);
    }
    x = std::max(x, 0);
    y = std::max(y, 0);

    std::string title;
    if (const char* given = windows.getTitle()) {
        title = given;
    } else if (SYM::CSystemMGR* system = SYM::CSystemMGR::findInstance()) {
        title = system->getVersion().getText();
    }
    m_window = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_SHOWN);
    if (!m_window) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The display window cannot be made: ", SDL_GetError());
        return;
    }
    // One row more than the client area, which is never shown.
    const PegRect screen(0, 0, width - 1, height);
    m_screen = CPegWinScreen::create(CPegWinScreen::configuredDepth(), screen, m_window);
    m_queue = new UUII::CQelPegMessageQueue;
    m_presentation = new PegPresentationManager(screen);
    PegThing::SetScreenPtr(&m_screen->kitScreen());
    PegThing::SetMessageQueuePtr(m_queue);
    PegThing::SetPresentationManagerPtr(m_presentation);

    m_tickStart = SDL_GetTicks64();
    m_timer = SDL_AddTimer(kTickMs, onTick, nullptr);
    m_arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    m_hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (m_arrow) SDL_SetCursor(m_arrow);
    m_queue->Push(PegMessage(PM_DRAW, m_presentation));
    windows.onWindowCreated();
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Window open: ", width, " x ", height, " at ", x, ", ", y,
              " (", SDL_GetCurrentVideoDriver(), "), ", m_screen->getBitsPerPixel(), " bits a pixel");
    token = nullptr;
    m_presentation->Execute();
}

void CWinMsgAdapter::wakeUp()
{
    CWakeUp& w = wake();
    // Also when SDL's queue is full: a pump that waits on its own wakes in any case.
    if (!w.push(w.wakeType.load(), w.wakePending) && m_ownWait) w.signal();
}

void CWinMsgAdapter::updateTick()
{
    if (m_queue == nullptr) return;
    const bool wanted = m_queue->TimerEntries() > 0;
    if (wanted == (m_timer != 0)) return;
    if (!wanted) {
        SDL_RemoveTimer(m_timer);
        m_timer = 0;
        return;
    }
    // Back on the beat it started on.
    const std::uint64_t next = kTickMs - (SDL_GetTicks64() - m_tickStart) % kTickMs;
    m_timer = SDL_AddTimer(static_cast<std::uint32_t>(next), onTick, nullptr);
}

void CWinMsgAdapter::waitForEvents(OXF::OMEventQueue&)
{
    CWakeUp& w = wake();
    updateTick();
    SDL_Event event;
    if (m_ownWait) {
        // An event pushed by another thread wakes the pump through the watcher, which SDL calls
        // before the event is queued (the pump's own events once they are queued); the limit
        // bounds what a wake-up that looked too early costs. It is a few ticks long, so that it
        // does not run out just before each tick.
        std::unique_lock lock(w.lock);
        w.changed.wait_for(lock, std::chrono::milliseconds(4 * kTickMs), [&] { return w.signalled; });
        w.signalled = false;
    } else if (SDL_WaitEvent(&event) == 1) {
        if (event.type == w.wakeType.load()) {
            w.wakePending.store(false);
            host::ToolWindowPresenter::present();
            return;
        }
        handleEvent(event);
    }
    while (SDL_PollEvent(&event) == 1) handleEvent(event);
    host::ToolWindowPresenter::present();
}

void CWinMsgAdapter::handleEvent(const SDL_Event& event)
{
    CWakeUp& w = wake();
    const std::uint32_t wakeType = w.wakeType.load();
    if (wakeType != 0 && event.type == wakeType) {
        w.wakePending.store(false);
        return;
    }
    if (wakeType != 0 && event.type == wakeType + 1) {
        w.tickPending.store(false);
        if (PegThing::MessageQueue() == m_queue && m_queue) m_queue->TimerTick();
        return;
    }
    if (host::ToolWindowPresenter::handleEvent(event)) return;
    const bool messaging = MSGI::IMsgChannel::isMessagingStarted();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        break;
    case SDL_QUIT:
        closeWindow();
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.x == m_mouseX && event.motion.y == m_mouseY) break;
        m_mouseX = event.motion.x;
        m_mouseY = event.motion.y;
        updateCursor();
        if (messaging) point(PDCI::CMsgPDCPointingStateChanged::eMove, m_mouseX, m_mouseY);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        m_buttonHeld = event.type == SDL_MOUSEBUTTONDOWN;
        if (messaging) {
            point(m_buttonHeld ? PDCI::CMsgPDCPointingStateChanged::ePress : PDCI::CMsgPDCPointingStateChanged::eRelease,
                  event.button.x, event.button.y);
        }
        break;
    case SDL_MOUSEWHEEL: {
        const int turn = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (turn == 0 || !m_presentation) break;
        // At the cursor: where the last move left it.
        PegMessage zoom(PM_ZOOM);
        zoom.Point = PegPoint{static_cast<std::int16_t>(m_mouseX), static_cast<std::int16_t>(m_mouseY)};
        zoom.SetFloatData(turn > 0 ? 1.2f : 0.8f);
        push(zoom);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(event);
        break;
    case SDL_TEXTINPUT:
        handleText(event.text.text);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        if (messaging) handleFinger(event);
        break;
    default:
        break;
    }
}

void CWinMsgAdapter::handleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MOVED:
        CWindowPosition::save(event.window.data1, event.window.data2);
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
        if (m_presentation) push(PegMessage(PM_DRAW, m_presentation));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_LEAVE:
        // A held button whose release the window will not see is released here.
        if (m_buttonHeld && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            m_buttonHeld = false;
            if (MSGI::IMsgChannel::isMessagingStarted()) point(PDCI::CMsgPDCPointingStateChanged::eRelease, m_mouseX, m_mouseY);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        closeWindow();
        break;
    default:
        break;
    }
}

void CWinMsgAdapter::handleKey(const SDL_Event& event)
{
    // Text that follows comes with the state of the keys of this event.
    m_keyMod = event.key.keysym.mod;
    const std::uint32_t flags = keyFlags(m_keyMod);
    const SDL_Keycode key = event.key.keysym.sym;
    // The machine reads the Ctrl key at start-up: held while either one is down.
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) host::setCtrlKeyHeld((m_keyMod & KMOD_CTRL) != 0);
    const int vk = virtualKey(key);
    if (event.type == SDL_KEYUP) {
        if (auto result = m_keys.keyUp(vk, flags)) pushKey(*result);
        return;
    }
    if (auto result = m_keys.keyDown(vk, flags)) {
        pushKey(*result);
        return;
    }
    // Keys that type a character the host does not report as text.
    int code = -1;
    if (vk == 13 || vk == 8 || vk == 27 || vk == CKeyTranslator::VK_TAB) {
        code = vk;
    } else if ((flags & KF_CTRL) && !(flags & KF_ALT) && key >= SDLK_a && key <= SDLK_z) {
        code = 1 + (key - SDLK_a);
    }
    if (code >= 0) {
        if (auto result = m_keys.character(static_cast<std::uint8_t>(code), flags)) pushKey(*result);
    }
}

void CWinMsgAdapter::handleText(const char* text)
{
    const std::uint32_t flags = keyFlags(m_keyMod);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::uint32_t unicode = *p;
        int length = 1;
        if (*p >= 0xF0) {
            unicode = *p & 0x07;
            length = 4;
        } else if (*p >= 0xE0) {
            unicode = *p & 0x0F;
            length = 3;
        } else if (*p >= 0xC0) {
            unicode = *p & 0x1F;
            length = 2;
        }
        int i = 1;
        for (; i < length && (p[i] & 0xC0) == 0x80; ++i) unicode = (unicode << 6) | (p[i] & 0x3F);
        p += i;
        if (i != length) continue;
        const int code = PegCodeOf(unicode);
        if (code < 0) continue;
        if (auto result = m_keys.character(static_cast<std::uint8_t>(code), flags)) pushKey(*result);
    }
}

void CWinMsgAdapter::handleFinger(const SDL_Event& event)
{
    if (!m_window) return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    const double x = event.tfinger.x * width;
    const double y = event.tfinger.y * height;
    const std::int64_t finger = static_cast<std::int64_t>(event.tfinger.fingerId);
    std::vector<PegMessage> messages;
    if (event.type == SDL_FINGERDOWN) {
        messages = m_gestures.fingerDown(finger, x, y, event.tfinger.timestamp);
    } else if (event.type == SDL_FINGERUP) {
        messages = m_gestures.fingerUp(finger, x, y, event.tfinger.timestamp);
    } else {
        messages = m_gestures.fingerMotion(finger, x, y);
    }
    for (const PegMessage& message : messages) push(message);
}

void CWinMsgAdapter::point(std::int32_t action, std::int32_t x, std::int32_t y)
{
    send(action, PDCI::CMsgPDCPointingStateChanged::kLeftButton, x, y);
}

void CWinMsgAdapter::receive(const PDCI::CMsgPDCPointingStateChanged& message)
{
    PegMessage pen;
    pen.Point = PegPoint{static_cast<std::int16_t>(message.getPositionX()), static_cast<std::int16_t>(message.getPositionY())};
    pen.SetMovement(message.getDeltaX(), message.getDeltaY());
    // What the window itself did not send came from a tool (the snapshot service, the gateway,
    // a script).
    const bool fromWindow = !message.isFromOutside() &&
                            message.getSender() == static_cast<const MSGI::IMsgSender*>(
                                                       static_cast<const PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender*>(this));
    if (!fromWindow) pen.lUserData[0] = UUII::CQelPegMessageQueue::toolInputMark;
    switch (message.getAction()) {
    case PDCI::CMsgPDCPointingStateChanged::ePress:
        m_penDown = true;
        pen.wType = PM_LBUTTONDOWN;
        pen.lData = 1;
        push(pen);
        break;
    case PDCI::CMsgPDCPointingStateChanged::eRelease:
        m_penDown = false;
        pen.wType = PM_LBUTTONUP;
        pen.lData = 0;
        push(pen);
        break;
    case PDCI::CMsgPDCPointingStateChanged::eMove:
        pen.wType = PM_POINTER_MOVE;
        pen.lData = m_penDown ? 1 : 0;
        if (m_queue && PegThing::MessageQueue() == m_queue) m_queue->Fold(pen);
        break;
    default:
        break;
    }
}

void CWinMsgAdapter::push(const PegMessage& message)
{
    if (m_queue && PegThing::MessageQueue() == m_queue) m_queue->Push(message);
}

void CWinMsgAdapter::pushKey(const CKeyTranslator::CResult& result)
{
    push(result.message);
    if (result.copyScreen) copyScreenToClipboard();
}

void CWinMsgAdapter::copyScreenToClipboard()
{
    if (!m_screen) return;
    PegThing* display = windowManager().getDisplayThing();
    if (!display) display = m_presentation;
    if (!display) return;
    m_lastCopy = m_screen->copyToClipboard(display->mReal);
}

const std::string& CWinMsgAdapter::getLastScreenCopy() const
{
    if (m_screen) m_screen->waitForCopies(std::chrono::seconds(10));
    return m_lastCopy;
}

void CWinMsgAdapter::updateCursor()
{
    if (!m_presentation || !m_hand || !m_arrow) return;
    bool hand = false;
    for (PegThing* thing = m_presentation->FindLowestThingContaining(m_presentation, PegPoint{std::int16_t(m_mouseX), std::int16_t(m_mouseY)});
         thing; thing = thing->Parent()) {
        if (thing->Style() & AF_HAND_CURSOR) {
            hand = true;
            break;
        }
    }
    if (hand == m_handShown) return;
    m_handShown = hand;
    SDL_SetCursor(hand ? m_hand : m_arrow);
}

void CWinMsgAdapter::closeWindow()
{
    if (!m_window || !m_presentation) return;
    if (windowManager().onCloseRequested()) return;
    PegMessage exit(PM_EXIT, m_presentation);
    m_presentation->Message(exit);
    m_screen->setWindow(nullptr);
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
              "The display window was closed; the machine keeps running (SIGINT or SIGTERM ends it)");
    // What the end of the window's message pump would send.
    push(UUII::CUUIWinThread::exitMessage());
}

}  // namespace UUIWin32
