// Small floating tool windows owned by one thread, in place of the host's windows and common
// controls: top-level frames at screen positions, each with child controls (static texts,
// edit boxes, buttons, sorted multi-select list boxes that scroll with the wheel) and tool
// tips. A frame's procedure hears what a window procedure would: shown or hidden, a
// character, a command of one of its children (a button click, an edit box that takes the
// focus, a changed list selection), a move, the focus.
//
// The desktop draws every frame into pixels of its own (the kit's 13-pixel font) and publishes
// them; the thread that runs the host's video shows them (ToolWindowPresenter) and posts the
// user's input back (postInput), which the owning thread takes and dispatches. Tests call the
// input operations directly and read the drawn pixels.
//
// Everything except postInput, published and the screen size belongs to the owning thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

struct ToolRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const ToolRect&) const = default;
};

enum class ToolClass { Frame, Static, Edit, Button, ListBox, ToolTip };

class ToolWindow;

// What a frame's procedure is told.
struct ToolMessage {
    enum Type { Show, Char, Command, Move, SetFocus };
    // Notification codes of Command.
    static constexpr std::uint32_t buttonClicked = 0;
    static constexpr std::uint32_t selectionChanged = 1;
    static constexpr std::uint32_t editFocused = 0x0100;

    Type type = Show;
    bool shown = false;             // Show
    char character = 0;             // Char
    std::uint32_t code = 0;         // Command
    ToolWindow* source = nullptr;   // Command: the child
};

using ToolProcedure = std::function<void(ToolWindow&, const ToolMessage&)>;

class ToolWindow {
public:
    ToolClass windowClass() const { return m_class; }
    const std::string& text() const { return m_text; }
    // Frames: the screen rectangle; children: the rectangle in the parent.
    const ToolRect& rect() const { return m_rect; }
    bool isVisible() const { return m_visible; }
    bool isEnabled() const { return m_enabled; }
    ToolWindow* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<ToolWindow>>& children() const { return m_children; }
    const std::string& toolTip() const { return m_toolTip; }
    std::uint64_t id() const { return m_id; }
    // A property of the owner's choosing (null at start).
    void* userData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }

    // List boxes: the entries in their sorted order.
    struct Entry {
        std::string text;
        bool selected = false;
    };
    const std::vector<Entry>& entries() const { return m_entries; }
    // Edit boxes: the whole text is selected (Control+A), so that typing replaces it.
    bool isAllSelected() const { return m_allSelected; }

private:
    friend class ToolDesktop;

    ToolClass m_class = ToolClass::Frame;
    std::string m_text;
    ToolRect m_rect;
    bool m_visible = false;
    bool m_enabled = true;
    bool m_border = false;
    bool m_topmost = false;
    ToolWindow* m_parent = nullptr;
    std::vector<std::unique_ptr<ToolWindow>> m_children;
    ToolProcedure m_procedure;
    std::string m_toolTip;
    void* m_userData = nullptr;
    std::uint64_t m_id = 0;
    std::uint64_t m_raised = 0;
    std::uint64_t m_version = 0;
    std::vector<Entry> m_entries;
    std::size_t m_anchor = 0;
    std::size_t m_top = 0;  // the first entry shown
    bool m_allSelected = false;  // an edit box whose whole text is selected
};

// A user's action on a shown frame, as the presenter reports it.
struct ToolInput {
    enum Kind { Press, Char, Moved, Activated, Hover, Leave, Wheel };
    // Modifier bits of Press.
    static constexpr unsigned shift = 1;
    static constexpr unsigned control = 2;

    Kind kind = Press;
    std::uint64_t frame = 0;  // the frame's id
    int x = 0;                // Press, Hover, Wheel: screen point; Moved: the frame's new top-left corner
    int y = 0;
    int turn = 0;             // Wheel: notches away from the user
    char character = 0;       // Char
    unsigned modifiers = 0;   // Press
};

// The published picture of one frame.
struct ToolFrameImage {
    std::uint64_t id = 0;
    std::string title;
    ToolRect rect;
    bool visible = false;
    bool popup = false;       // a tool tip: no frame of its own, above the others
    std::uint64_t raised = 0; // grows whenever the frame comes to the top
    std::uint64_t version = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;  // rect.width x rect.height, 0xAARRGGBB
};

class ToolDesktop {
public:
    static constexpr int defaultScreenWidth = 1024;
    static constexpr int defaultScreenHeight = 768;
    static constexpr int rowHeight = 16;          // of a list box entry
    static constexpr int wheelRows = 3;           // entries per notch of the wheel
    static constexpr int toolTipDelayMs = 30000;  // a tool tip hides after this
    static constexpr char selectAllCharacter = 1;  // Control+A

    // Input is announced to the owner by posting this thread message to the queue.
    explicit ToolDesktop(std::uint32_t ownerQueue, std::uint32_t inputMessage);
    ~ToolDesktop();
    ToolDesktop(const ToolDesktop&) = delete;
    ToolDesktop& operator=(const ToolDesktop&) = delete;

    // The size of the screen the frames are placed on: the display's, once a presenter has
    // reported it, else the default.
    static void setScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();

    // A frame is made hidden unless visible is set; it never takes the focus on its own.
    ToolWindow* createFrame(const std::string& title, const ToolRect& rect, bool visible, ToolProcedure procedure);
    ToolWindow* createChild(ToolWindow& parent, ToolClass windowClass, const std::string& text, const ToolRect& rect,
                            bool visible, bool enabled, bool border = false);
    // Hangs a tool tip with the text on the window.
    void addToolTip(ToolWindow& target, const std::string& text);

    // Sends Show to a frame's procedure when the visibility changes.
    void show(ToolWindow& window, bool visible);
    // To the top of the frames, without the focus.
    void raise(ToolWindow& frame);
    void resize(ToolWindow& window, int width, int height);
    void move(ToolWindow& frame, int x, int y);
    void setText(ToolWindow& window, const std::string& text);
    void enable(ToolWindow& window, bool enabled);
    // The screen rectangle.
    ToolRect windowRect(const ToolWindow& window) const;

    // List boxes: adds in sorted place (ignoring case); the entry's index.
    std::size_t addEntry(ToolWindow& list, const std::string& text);
    void select(ToolWindow& list, std::size_t index, bool selected);

    // The user's input, on the owning thread. A press activates the frame under the point
    // (SetFocus to its procedure when it was not active), then acts on the child under it: a
    // button is clicked, an edit box takes the focus, a list entry is selected (control
    // toggles it, shift selects up to the last clicked entry).
    void press(int x, int y, unsigned modifiers = 0);
    // A character for the window: an edit box edits its text (8 deletes, 1 - Control+A -
    // selects it all, and the next character or 8 replaces what is selected), a frame's
    // procedure hears it; null or any other window drops it.
    void sendChar(ToolWindow* window, char character);
    // The user moved the frame: Move to its procedure when the position changed.
    void userMove(ToolWindow& frame, int x, int y);
    void activate(ToolWindow& frame);
    // Shows the tool tip of the window under the point, or hides the one shown.
    void hover(int x, int y);
    // A list box under the point shows earlier entries (turn > 0) or later ones, three per notch.
    void wheel(int x, int y, int turn);
    ToolWindow* focus() const { return m_focus; }
    ToolWindow* activeFrame() const { return m_active; }
    ToolWindow* findFrame(std::uint64_t id) const;
    const std::vector<std::unique_ptr<ToolWindow>>& frames() const { return m_frames; }

    // Any thread: queues the input and wakes the owner.
    void postInput(const ToolInput& input);
    // The owner: the next queued input.
    bool takeInput(ToolInput& input);
    // Press, Char (to the focus), Moved, Activated, Hover, Leave, Wheel.
    void dispatch(const ToolInput& input);

    // The frame's client area drawn, row by row, 0xAARRGGBB.
    std::vector<std::uint32_t> render(const ToolWindow& frame) const;
    // Draws what changed and hands the pictures to the presenter.
    void publish();
    // Any thread: the last pictures, in stacking order (bottom first).
    std::vector<ToolFrameImage> published() const;

private:
    ToolWindow& make(ToolClass windowClass, const std::string& text, const ToolRect& rect);
    void changed(ToolWindow& window);
    void setFocus(ToolWindow* window);
    void notify(ToolWindow& frame, const ToolMessage& message);
    void command(ToolWindow& child, std::uint32_t code);
    void pressList(ToolWindow& list, int localY, unsigned modifiers);
    // The shown frames, bottom first.
    std::vector<ToolWindow*> stacking() const;
    ToolWindow* frameAt(int x, int y) const;
    ToolWindow* childAt(ToolWindow& frame, int x, int y) const;
    ToolWindow* toolTipTarget(int x, int y) const;
    static ToolWindow& frameOf(ToolWindow& window);

    std::uint32_t m_ownerQueue;
    std::uint32_t m_inputMessage;
    std::vector<std::unique_ptr<ToolWindow>> m_frames;  // in the order made
    std::uint64_t m_lastId = 0;
    std::uint64_t m_raiseCount = 0;
    ToolWindow* m_focus = nullptr;
    ToolWindow* m_active = nullptr;
    ToolWindow* m_toolTip = nullptr;  // the popup frame
    ToolWindow* m_toolTipOwner = nullptr;
    std::int64_t m_toolTipShownAt = 0;

    mutable std::mutex m_inputLock;
    std::vector<ToolInput> m_input;

    mutable std::mutex m_publishLock;
    std::vector<ToolFrameImage> m_published;
};

}  // namespace host
