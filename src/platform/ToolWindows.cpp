/*
 * Keeps a set of floating frames with child controls, turns user input into changes and messages
 * to the frames' procedures, and draws each frame into a pixel buffer. Input enters through
 * postInput from another thread; the owning thread fetches it with takeInput and hands it to
 * dispatch, which hit-tests against the stacking order and the frame's children. Whatever alters a
 * frame's picture raises that frame's version, and publish redraws just the frames whose version
 * or size differs from the last picture. No operation publishes by itself, so publish has to
 * follow a batch of changes before they can be seen. Two locks guard the input queue and the
 * published pictures; the windows themselves have none and stay with the owning thread.
 */
#include "platform/ToolWindows.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>

#include "platform/ThreadMessages.h"
#include "platform/ToolWindowPresenter.h"
#include "platform/peg/PegFont.h"

namespace host {

namespace {

// One size for all desktops, atomic because it is set and read without a lock from different
// threads.
std::atomic<int> s_screenWidth{ToolDesktop::defaultScreenWidth};
std::atomic<int> s_screenHeight{ToolDesktop::defaultScreenHeight};

// All colours are 0xAARRGGBB with full alpha. kFocus serves twice: as the edge of a focused
// control and as the background of selected text and rows, where kHighlightText is the text
// colour.
constexpr std::uint32_t kWindow = 0xFFFFFFFF;
constexpr std::uint32_t kFace = 0xFFF0F0F0;
constexpr std::uint32_t kButton = 0xFFE1E1E1;
constexpr std::uint32_t kButtonEdge = 0xFFADADAD;
constexpr std::uint32_t kEdge = 0xFF7A7A7A;
constexpr std::uint32_t kFocus = 0xFF0078D7;
constexpr std::uint32_t kText = 0xFF000000;
constexpr std::uint32_t kGreyText = 0xFF838383;
constexpr std::uint32_t kHighlightText = 0xFFFFFFFF;
constexpr std::uint32_t kToolTip = 0xFFFFFFE1;

const PegFont& font()
{
    return PegFont13;
}

// The sum of the glyph widths, used to centre button texts and to size tool tips and the selection
// bar. The unsigned char keeps codes above 127 from turning negative before the glyph lookup.
int textWidth(const std::string& text)
{
    int width = 0;
    for (unsigned char c : text) width += PegFindGlyph(&font(), c).width;
    return width;
}

// Drawing into one frame's pixels, clipped to a rectangle of them.
class Canvas {
public:
    // Keeps a reference to the pixels, so the vector must outlive the canvas and hold width x
    // height values.
    Canvas(std::vector<std::uint32_t>& pixels, int width, int height) : m_pixels(pixels), m_width(width), m_height(height)
    {
        m_clip = ToolRect{0, 0, width, height};
    }

    // Cuts the rectangle to the picture, so the clip never reaches outside the pixels. On a
    // picture 100 wide, x 90 with width 20 leaves a width of 10; a rectangle wholly outside gets
    // size 0, which contains no point, and nothing is drawn.
    void clip(const ToolRect& r)
    {
        const int left = std::max(r.x, 0);
        const int top = std::max(r.y, 0);
        const int right = std::min(r.x + r.width, m_width);
        const int bottom = std::min(r.y + r.height, m_height);
        m_clip = ToolRect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    }
    void fill(const ToolRect& r, std::uint32_t colour)
    {
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) put(x, y, colour);
        }
    }
    // The four lines lie inside the rectangle, the last ones at height - 1 and width - 1, so an
    // edge drawn with the clip set to the same rectangle stays whole.
    void edge(const ToolRect& r, std::uint32_t colour)
    {
        fill(ToolRect{r.x, r.y, r.width, 1}, colour);
        fill(ToolRect{r.x, r.y + r.height - 1, r.width, 1}, colour);
        fill(ToolRect{r.x, r.y, 1, r.height}, colour);
        fill(ToolRect{r.x + r.width - 1, r.y, 1, r.height}, colour);
    }
    // The text's left end at x, its cell centred in the rectangle's height; the x after it.
    int text(const std::string& text, int x, const ToolRect& box, std::uint32_t colour)
    {
        const int top = box.y + (box.height - font().uHeight) / 2;
        for (unsigned char c : text) {
            const PegGlyph glyph = PegFindGlyph(&font(), c);
            // A character without a glyph page is skipped and does not advance x.
            if (!glyph.page) continue;
            for (int gy = 0; gy < glyph.page->uHeight; ++gy) {
                for (int gx = 0; gx < glyph.width; ++gx) {
                    const std::uint8_t cover = PegGlyphCoverage(glyph, gx, gy);
                    if (cover != 0) blend(x + gx, top + gy, colour, cover);
                }
            }
            x += glyph.width;
        }
        return x;
    }

private:
    // The one bounds check before a pixel is touched; it is enough because the clip always lies
    // within the picture.
    bool inside(int x, int y) const { return m_clip.contains(x, y); }
    void put(int x, int y, std::uint32_t colour)
    {
        if (inside(x, y)) m_pixels[static_cast<std::size_t>(y) * m_width + x] = colour;
    }
    // Mixes each of the three colour channels by cover and leaves the pixel opaque. Black over
    // white with cover 128 gives (0 * 128 + 255 * 127) / 255 = 127; cover 255 gives the plain
    // colour.
    void blend(int x, int y, std::uint32_t colour, std::uint8_t cover)
    {
        if (!inside(x, y)) return;
        std::uint32_t& p = m_pixels[static_cast<std::size_t>(y) * m_width + x];
        std::uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t back = (p >> shift) & 0xFF;
            const std::uint32_t fore = (colour >> shift) & 0xFF;
            out |= ((fore * cover + back * (255 - cover)) / 255) << shift;
        }
        p = out;
    }

    std::vector<std::uint32_t>& m_pixels;
    int m_width;
    int m_height;
    ToolRect m_clip;
};

// Taken from the steady clock, so that a change of the system time cannot shorten or stretch a
// tool tip's life.
std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string lower(const std::string& text)
{
    std::string out = text;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

ToolDesktop::ToolDesktop(std::uint32_t ownerQueue, std::uint32_t inputMessage)
    : m_ownerQueue(ownerQueue), m_inputMessage(inputMessage)
{
    // The presenter is given this very object, which is why a desktop cannot be copied.
    ToolWindowPresenter::add(*this);
}

ToolDesktop::~ToolDesktop()
{
    // Runs before the members are destroyed, so the presenter is told while the pictures and their
    // lock still exist.
    ToolWindowPresenter::remove(*this);
}

void ToolDesktop::setScreenSize(int width, int height)
{
    // A size that is not positive is ignored and the last good one stays.
    if (width <= 0 || height <= 0) return;
    s_screenWidth.store(width);
    s_screenHeight.store(height);
}

int ToolDesktop::screenWidth()
{
    return s_screenWidth.load();
}

int ToolDesktop::screenHeight()
{
    return s_screenHeight.load();
}

// Returns a window nobody owns yet: each caller puts it into a unique_ptr at once, in m_frames or
// in the parent's children. Ids start at 1 and are shared by frames, children and the tool tip, so
// the default id 0 of a ToolInput matches no frame.
ToolWindow& ToolDesktop::make(ToolClass windowClass, const std::string& text, const ToolRect& rect)
{
    auto* window = new ToolWindow;
    window->m_class = windowClass;
    window->m_text = text;
    window->m_rect = rect;
    window->m_id = ++m_lastId;
    return *window;
}

// A frame made visible gets no Show message, since only show sends one. It starts on top of the
// other ordinary frames but is not made active.
ToolWindow* ToolDesktop::createFrame(const std::string& title, const ToolRect& rect, bool visible, ToolProcedure procedure)
{
    ToolWindow& frame = make(ToolClass::Frame, title, rect);
    frame.m_visible = visible;
    frame.m_procedure = std::move(procedure);
    frame.m_raised = ++m_raiseCount;
    m_frames.emplace_back(&frame);
    return &frame;
}

ToolWindow* ToolDesktop::createChild(ToolWindow& parent, ToolClass windowClass, const std::string& text, const ToolRect& rect,
                                     bool visible, bool enabled, bool border)
{
    ToolWindow& child = make(windowClass, text, rect);
    child.m_visible = visible;
    child.m_enabled = enabled;
    child.m_border = border;
    // Must be set before changed, which climbs the parents to find the frame whose version it
    // raises.
    child.m_parent = &parent;
    parent.m_children.emplace_back(&child);
    changed(child);
    return &child;
}

void ToolDesktop::addToolTip(ToolWindow& target, const std::string& text)
{
    // No new version is needed: the tip's text is not part of the target's picture, and hover
    // reads it when the pointer comes onto the window.
    target.m_toolTip = text;
}

ToolWindow& ToolDesktop::frameOf(ToolWindow& window)
{
    ToolWindow* frame = &window;
    while (frame->m_parent) frame = frame->m_parent;
    return *frame;
}

// Marks the whole frame for redrawing, as pictures are kept per frame and not per control. A
// change to what render draws that skips this call stays unseen, because publish would reuse the
// old pixels.
void ToolDesktop::changed(ToolWindow& window)
{
    ++frameOf(window).m_version;
}

void ToolDesktop::notify(ToolWindow& frame, const ToolMessage& message)
{
    if (frame.m_procedure) frame.m_procedure(frame, message);
}

// Showing or hiding a child redraws its frame. For a frame no redraw is needed, as publish copies
// the visibility each time; its procedure is told instead.
void ToolDesktop::show(ToolWindow& window, bool visible)
{
    if (window.m_visible == visible) return;
    window.m_visible = visible;
    if (!visible) {
        // The focus may sit on the hidden window or on something inside it, so the search climbs
        // from the focus through its parents. Without this, typed characters would still go to a
        // hidden edit box.
        for (ToolWindow* w = m_focus; w; w = w->m_parent) {
            if (w == &window) {
                setFocus(nullptr);
                break;
            }
        }
        // With no active frame left, the next activation of this one sends SetFocus again.
        if (m_active == &window) m_active = nullptr;
    }
    if (window.m_parent) {
        changed(window);
    } else {
        ToolMessage message;
        message.type = ToolMessage::Show;
        message.shown = visible;
        notify(window, message);
    }
}

// The counter only grows, so the frame raised last has the highest number. A child may be passed
// too; its frame is raised.
void ToolDesktop::raise(ToolWindow& frame)
{
    frameOf(frame).m_raised = ++m_raiseCount;
}

void ToolDesktop::resize(ToolWindow& window, int width, int height)
{
    window.m_rect.width = width;
    window.m_rect.height = height;
    changed(window);
}

// Only the position changes, so the version stays and publish reuses the pixels. No Move message
// is sent; that is left to userMove.
void ToolDesktop::move(ToolWindow& frame, int x, int y)
{
    frame.m_rect.x = x;
    frame.m_rect.y = y;
}

void ToolDesktop::setText(ToolWindow& window, const std::string& text)
{
    if (window.m_text == text) return;
    window.m_text = text;
    changed(window);
}

void ToolDesktop::enable(ToolWindow& window, bool enabled)
{
    window.m_enabled = enabled;
    // A disabled control gives up the focus; sendChar would drop its characters anyway.
    if (!enabled && m_focus == &window) setFocus(nullptr);
    changed(window);
}

// Adds up the positions of all parents: a child at 10, 20 in a frame at 100, 200 is at 110, 220 on
// the screen.
ToolRect ToolDesktop::windowRect(const ToolWindow& window) const
{
    ToolRect r = window.m_rect;
    for (const ToolWindow* p = window.m_parent; p; p = p->m_parent) {
        r.x += p->m_rect.x;
        r.y += p->m_rect.y;
    }
    return r;
}

// Goes before the first entry that is greater when case is ignored, so equal texts keep the order
// they were added in: "b" added to "A", "B", "c" gets index 2. The index is computed before the
// insert, which invalidates the iterator.
std::size_t ToolDesktop::addEntry(ToolWindow& list, const std::string& text)
{
    const std::string key = lower(text);
    auto at = std::find_if(list.m_entries.begin(), list.m_entries.end(),
                           [&](const ToolWindow::Entry& e) { return lower(e.text) > key; });
    const auto index = static_cast<std::size_t>(at - list.m_entries.begin());
    list.m_entries.insert(at, ToolWindow::Entry{text, false});
    // The anchor follows its entry when a new one lands at or before it. The size test leaves out
    // the very first entry, which would otherwise push the anchor from 0 to 1 in a list of one.
    if (list.m_anchor >= index && list.m_entries.size() > 1) ++list.m_anchor;
    changed(list);
    return index;
}

// For the owner's own changes: it sends no selectionChanged and leaves the anchor alone. An index
// past the end is ignored.
void ToolDesktop::select(ToolWindow& list, std::size_t index, bool selected)
{
    if (index >= list.m_entries.size()) return;
    list.m_entries[index].selected = selected;
    changed(list);
}

// Both the old and the new window's frames are redrawn, since the focus shows in edges and the
// caret. The window that loses the focus also loses its select-all state.
void ToolDesktop::setFocus(ToolWindow* window)
{
    if (m_focus == window) return;
    if (m_focus) {
        m_focus->m_allSelected = false;
        changed(*m_focus);
    }
    m_focus = window;
    if (window) changed(*window);
}

// The frame is raised even when it is already active, but SetFocus is sent only on a real change.
// The focus goes to the frame itself, so characters reach its procedure until an edit box, button
// or list is pressed. m_active is set before the message, so a procedure that activates the same
// frame again causes no second message.
void ToolDesktop::activate(ToolWindow& frame)
{
    raise(frame);
    if (m_active == &frame) return;
    m_active = &frame;
    setFocus(&frame);
    ToolMessage message;
    message.type = ToolMessage::SetFocus;
    notify(frame, message);
}

// The message goes to the direct parent, which must exist; a parent without a procedure lets it
// drop.
void ToolDesktop::command(ToolWindow& child, std::uint32_t code)
{
    ToolMessage message;
    message.type = ToolMessage::Command;
    message.code = code;
    message.source = &child;
    notify(*child.m_parent, message);
}

std::vector<ToolWindow*> ToolDesktop::stacking() const
{
    std::vector<ToolWindow*> order;
    for (const auto& frame : m_frames) order.push_back(frame.get());
    // Ordinary frames come first and topmost ones last, each group by its raise number, so the
    // tool tip ends up above a frame that was raised later. Hidden frames are in the list too;
    // callers check the visibility themselves.
    std::stable_sort(order.begin(), order.end(), [](const ToolWindow* a, const ToolWindow* b) {
        if (a->m_topmost != b->m_topmost) return !a->m_topmost;
        return a->m_raised < b->m_raised;
    });
    return order;
}

ToolWindow* ToolDesktop::frameAt(int x, int y) const
{
    const std::vector<ToolWindow*> order = stacking();
    // Walks from the top down. Tool tips are passed over, so a press or hover on a tip reaches the
    // frame beneath it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->m_visible && (*it)->m_class == ToolClass::Frame && (*it)->m_rect.contains(x, y)) return *it;
    }
    return nullptr;
}

// Takes a point relative to the frame. Later children win, matching render, which draws them over
// earlier ones. Disabled children are found as well, so a press on one is swallowed instead of
// reaching a control below it.
ToolWindow* ToolDesktop::childAt(ToolWindow& frame, int x, int y) const
{
    for (auto it = frame.m_children.rbegin(); it != frame.m_children.rend(); ++it) {
        if ((*it)->m_visible && (*it)->m_rect.contains(x, y)) return it->get();
    }
    return nullptr;
}

ToolWindow* ToolDesktop::findFrame(std::uint64_t id) const
{
    for (const auto& frame : m_frames) {
        if (frame->m_id == id) return frame.get();
    }
    return nullptr;
}

void ToolDesktop::press(int x, int y, unsigned modifiers)
{
    hover(-1, -1);
    ToolWindow* frame = frameAt(x, y);
    if (!frame) return;
    // Comes before the child is handled: activating another frame moves the focus to that frame,
    // so an edit box in it is newly focused below and reports editFocused.
    activate(*frame);
    ToolWindow* child = childAt(*frame, x - frame->m_rect.x, y - frame->m_rect.y);
    if (!child || !child->m_enabled) return;
    switch (child->m_class) {
    case ToolClass::Button:
        setFocus(child);
        command(*child, ToolMessage::buttonClicked);
        break;
    case ToolClass::Edit:
        // A further press on the edit box that has the focus sends nothing, whereas a button
        // reports every press.
        if (m_focus == child) break;
        setFocus(child);
        command(*child, ToolMessage::editFocused);
        break;
    case ToolClass::ListBox:
        setFocus(child);
        pressList(*child, y - frame->m_rect.y - child->m_rect.y, modifiers);
        break;
    default:
        break;
    }
}

// The first row starts one pixel below the top edge, as render draws it. With 16-pixel rows,
// localY 35 gives (35 - 1) / 16 = 2, the third row shown, and m_top is added for a scrolled list.
// Presses on the top edge or below the last entry change nothing.
void ToolDesktop::pressList(ToolWindow& list, int localY, unsigned modifiers)
{
    if (localY < 1) return;
    const auto index = list.m_top + static_cast<std::size_t>((localY - 1) / rowHeight);
    std::vector<ToolWindow::Entry>& entries = list.m_entries;
    if (index >= entries.size()) return;
    if (modifiers & ToolInput::control) {
        // Control flips one entry, leaves the others as they are and makes it the new anchor.
        entries[index].selected = !entries[index].selected;
        list.m_anchor = index;
    } else if (modifiers & ToolInput::shift) {
        // Shift selects exactly the range between anchor and pressed entry and clears the rest.
        // The anchor does not move, so with anchor 2 a press on 5 selects 2 to 5, and a following
        // one on 0 selects 0 to 2.
        const std::size_t anchor = std::min(list.m_anchor, entries.size() - 1);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i].selected = i >= std::min(anchor, index) && i <= std::max(anchor, index);
        }
    } else {
        for (std::size_t i = 0; i < entries.size(); ++i) entries[i].selected = i == index;
        list.m_anchor = index;
    }
    changed(list);
    command(list, ToolMessage::selectionChanged);
}

// Only enabled edit boxes change their text; a frame hears every character, Control+A included.
// Comparisons go through unsigned char, because codes above 127 can be negative as char and would
// fail the test for 32 and up.
void ToolDesktop::sendChar(ToolWindow* window, char character)
{
    if (!window) return;
    if (window->m_class == ToolClass::Frame) {
        ToolMessage message;
        message.type = ToolMessage::Char;
        message.character = character;
        notify(*window, message);
        return;
    }
    if (window->m_class != ToolClass::Edit || !window->m_enabled) return;
    if (character == selectAllCharacter) {
        // An empty text has nothing to select, so the state stays off.
        window->m_allSelected = !window->m_text.empty();
        changed(*window);
        return;
    }
    // Replaces the selected text: with "abc" selected, "x" clears it and is appended further down,
    // leaving "x". Other control characters, such as 13, keep the selection.
    if (window->m_allSelected && (character == 8 || static_cast<unsigned char>(character) >= 32)) {
        window->m_allSelected = false;
        window->m_text.clear();
        // Backspace ends here, as the branch below would return on the now empty text without
        // marking the change.
        if (character == 8) {
            changed(*window);
            return;
        }
    }
    if (character == 8) {
        if (window->m_text.empty()) return;
        window->m_text.pop_back();
    } else if (static_cast<unsigned char>(character) >= 32) {
        window->m_text.push_back(character);
    } else {
        return;
    }
    changed(*window);
}

void ToolDesktop::userMove(ToolWindow& frame, int x, int y)
{
    // A report of the position the frame already has sends no message.
    if (frame.m_rect.x == x && frame.m_rect.y == y) return;
    // The message carries no coordinates, so the new position must be in place before the
    // procedure reads it.
    move(frame, x, y);
    ToolMessage message;
    message.type = ToolMessage::Move;
    notify(frame, message);
}

// A child's own tip comes first; a child without one falls back to the frame's, and an empty text
// counts as none.
ToolWindow* ToolDesktop::toolTipTarget(int x, int y) const
{
    ToolWindow* frame = frameAt(x, y);
    if (!frame) return nullptr;
    ToolWindow* child = childAt(*frame, x - frame->m_rect.x, y - frame->m_rect.y);
    if (child && !child->m_toolTip.empty()) return child;
    return frame->m_toolTip.empty() ? nullptr : frame;
}

void ToolDesktop::hover(int x, int y)
{
    ToolWindow* target = toolTipTarget(x, y);
    const std::int64_t now = nowMs();
    // While the pointer stays on one window the tip keeps its place. The age is checked when a
    // hover arrives, and a tip hidden by age stays hidden until the target changes, because the
    // owner is kept. m_toolTip is set here, since an owner is only recorded together with a tip.
    if (target && target == m_toolTipOwner) {
        if (m_toolTip->m_visible && now - m_toolTipShownAt >= toolTipDelayMs) m_toolTip->m_visible = false;
        return;
    }
    m_toolTipOwner = target;
    if (!target) {
        if (m_toolTip) m_toolTip->m_visible = false;
        return;
    }
    // One popup frame is made on first need and reused for later tips; m_frames owns it.
    if (!m_toolTip) {
        m_toolTip = &make(ToolClass::ToolTip, "", ToolRect{});
        m_toolTip->m_topmost = true;
        m_frames.emplace_back(m_toolTip);
    }
    m_toolTip->m_text = target->m_toolTip;
    // Right of and below the pointer, with 4 pixels on either side of the text, as render starts
    // it at 4. A text 60 wide hovered at 100, 50 gives a tip at 112, 70 with width 68.
    m_toolTip->m_rect = ToolRect{x + 12, y + 20, textWidth(target->m_toolTip) + 8, font().uHeight + 6};
    m_toolTip->m_visible = true;
    m_toolTip->m_raised = ++m_raiseCount;
    m_toolTipShownAt = now;
    changed(*m_toolTip);
}

void ToolDesktop::wheel(int x, int y, int turn)
{
    ToolWindow* frame = frameAt(x, y);
    if (!frame) return;
    ToolWindow* list = childAt(*frame, x - frame->m_rect.x, y - frame->m_rect.y);
    if (!list || list->m_class != ToolClass::ListBox) return;
    // Rows that fit whole between the two edges, at least one: a height of 100 gives 98 / 16 = 6.
    const auto rows = static_cast<std::ptrdiff_t>(std::max((list->m_rect.height - 2) / rowHeight, 1));
    const auto count = static_cast<std::ptrdiff_t>(list->m_entries.size());
    const std::ptrdiff_t last = std::max<std::ptrdiff_t>(count - rows, 0);
    // Computed with signed numbers, since an unsigned m_top would wrap below zero. With 20 entries
    // and 6 rows the last top is 14: one notch towards the user goes from 0 to 3, and from 13 only
    // to 14.
    const std::ptrdiff_t top = std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(list->m_top) - turn * wheelRows, 0, last);
    if (top == static_cast<std::ptrdiff_t>(list->m_top)) return;
    list->m_top = static_cast<std::size_t>(top);
    changed(*list);
}

void ToolDesktop::postInput(const ToolInput& input)
{
    {
        std::lock_guard guard(m_inputLock);
        m_input.push_back(input);
    }
    // Posted after the input is queued and the lock released, so the woken owner finds the input
    // and need not wait for the lock.
    ThreadMessageQueue::post(m_ownerQueue, ThreadMessage{m_inputMessage, 0, 0});
}

// Hands out a copy, oldest first, so that dispatch runs without the lock and other threads can go
// on posting.
bool ToolDesktop::takeInput(ToolInput& input)
{
    std::lock_guard guard(m_inputLock);
    if (m_input.empty()) return false;
    input = m_input.front();
    m_input.erase(m_input.begin());
    return true;
}

void ToolDesktop::dispatch(const ToolInput& input)
{
    switch (input.kind) {
    case ToolInput::Press:
        press(input.x, input.y, input.modifiers);
        break;
    case ToolInput::Char:
        sendChar(m_focus, input.character);
        break;
    case ToolInput::Moved:
        // The input carries an id, not a pointer, and is looked up on the owning thread; an
        // unknown id or the tool tip is ignored.
        if (ToolWindow* frame = findFrame(input.frame); frame && frame->m_class == ToolClass::Frame) {
            userMove(*frame, input.x, input.y);
        }
        break;
    case ToolInput::Activated:
        // A hidden frame is not activated by an input that was queued before it was hidden.
        if (ToolWindow* frame = findFrame(input.frame); frame && frame->m_class == ToolClass::Frame && frame->m_visible) {
            activate(*frame);
        }
        break;
    case ToolInput::Hover:
        hover(input.x, input.y);
        break;
    case ToolInput::Leave:
        hover(-1, -1);
        break;
    case ToolInput::Wheel:
        wheel(input.x, input.y, input.turn);
        break;
    }
}

std::vector<std::uint32_t> ToolDesktop::render(const ToolWindow& frame) const
{
    // A negative size counts as 0, which gives an empty picture.
    const int width = std::max(frame.m_rect.width, 0);
    const int height = std::max(frame.m_rect.height, 0);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, kWindow);
    Canvas canvas(pixels, width, height);
    const ToolRect all{0, 0, width, height};
    if (frame.m_class == ToolClass::ToolTip) {
        canvas.fill(all, kToolTip);
        canvas.edge(all, kText);
        canvas.text(frame.m_text, 4, all, kText);
        return pixels;
    }
    for (const auto& child : frame.m_children) {
        const ToolWindow& c = *child;
        if (!c.m_visible) continue;
        const ToolRect r = c.m_rect;
        // Each child draws inside its own rectangle only, so a long text is cut off and cannot run
        // into its neighbours.
        canvas.clip(r);
        const bool focused = m_focus == &c;
        switch (c.m_class) {
        case ToolClass::Static:
            canvas.fill(r, kFace);
            canvas.text(c.m_text, r.x, r, kText);
            break;
        case ToolClass::Edit: {
            canvas.fill(r, kWindow);
            canvas.edge(r, focused ? kFocus : kEdge);
            // Drawn before the text, which goes over it, and one pixel wider on each side than the
            // text that starts at 3.
            if (c.m_allSelected) canvas.fill(ToolRect{r.x + 2, r.y + 3, textWidth(c.m_text) + 2, r.height - 6}, kFocus);
            const int end = canvas.text(c.m_text, r.x + 3, r, c.m_allSelected ? kHighlightText : c.m_enabled ? kText : kGreyText);
            if (focused) canvas.fill(ToolRect{end, r.y + 3, 1, r.height - 6}, kText);
            break;
        }
        case ToolClass::Button:
            canvas.fill(r, kButton);
            canvas.edge(r, focused ? kFocus : kButtonEdge);
            // A text wider than the button gets a start left of it, and the clip cuts both ends
            // evenly.
            canvas.text(c.m_text, r.x + (r.width - textWidth(c.m_text)) / 2, r, c.m_enabled ? kText : kGreyText);
            break;
        case ToolClass::ListBox: {
            canvas.fill(r, kWindow);
            int y = r.y + 1;
            for (std::size_t i = c.m_top; i < c.m_entries.size(); ++i) {
                const ToolWindow::Entry& entry = c.m_entries[i];
                // A row that begins inside the box is drawn even when only part of it fits; the
                // clip cuts the rest.
                if (y >= r.y + r.height) break;
                const ToolRect row{r.x + 1, y, r.width - 2, rowHeight};
                if (entry.selected) canvas.fill(row, kFocus);
                canvas.text(entry.text, r.x + 4, row, entry.selected ? kHighlightText : kText);
                y += rowHeight;
            }
            // Drawn last, so that a cut-off row does not cover the bottom edge.
            canvas.edge(r, kEdge);
            break;
        }
        default:
            break;
        }
        canvas.clip(all);
    }
    return pixels;
}

// Builds the new list from all frames, hidden ones included, using the last list as a cache.
// Position, title, visibility and stacking are copied each time, so moving, raising or hiding a
// frame costs no drawing.
void ToolDesktop::publish()
{
    {
        std::lock_guard guard(m_publishLock);
        std::vector<ToolFrameImage> images;
        for (ToolWindow* frame : stacking()) {
            ToolFrameImage image;
            image.id = frame->m_id;
            image.title = frame->m_text;
            image.rect = frame->m_rect;
            image.visible = frame->m_visible;
            image.popup = frame->m_class == ToolClass::ToolTip;
            image.raised = frame->m_raised;
            image.version = frame->m_version;
            auto old = std::find_if(m_published.begin(), m_published.end(), [&](const ToolFrameImage& i) { return i.id == image.id; });
            if (old != m_published.end() && old->version == image.version && old->rect.width == image.rect.width &&
                old->rect.height == image.rect.height) {
                // Shares the old pixels instead of copying them. They are const and never drawn
                // into again, so a reader that still holds an earlier picture is not disturbed.
                image.pixels = old->pixels;
            } else {
                image.pixels = std::make_shared<const std::vector<std::uint32_t>>(render(*frame));
            }
            images.push_back(std::move(image));
        }
        m_published = std::move(images);
    }
    // Outside the lock, so that the video thread does not have to wait for it when it fetches the
    // pictures.
    ToolWindowPresenter::requestPresent();
}

std::vector<ToolFrameImage> ToolDesktop::published() const
{
    std::lock_guard guard(m_publishLock);
    // The copy is cheap, because the pixel buffers are shared and only their pointers are copied.
    return m_published;
}

}  // namespace host
