/*
 * Draws framed windows and the dialogs built on them, and runs them modally. The client rectangle,
 * computed from frame width and title height, is the base for the fill, the message text, the OK
 * button and the children's clips. A close message during a modal run records a result that
 * Execute returns; otherwise it destroys the window.
 */
#include "platform/peg/PegWindow.h"

#include <algorithm>

#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegScreen.h"

namespace {

constexpr int kTitleBar = 18;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 22;

}  // namespace

PegWindow::PegWindow(const PegRect& rect, std::uint16_t style) : PegThing(rect, 0, style)
{
    InitClient();
    UpdateClip();
}

PegWindow::PegWindow(std::uint16_t style) : PegWindow(PegRect(), style) {}

int PegWindow::FrameWidth(std::uint16_t style)
{
    // The raised frame wins when both style bits are set.
    if (style & FF_RAISED) return 2;
    if (style & FF_THIN) return 1;
    return 0;
}

// With a raised frame and an 18-pixel title, (0, 0, 99, 99) gives the client rectangle (2, 20, 97,
// 97).
void PegWindow::InitClient()
{
    mClient = mReal.Shrunk(FrameWidth(Style()));
    mClient.wTop = static_cast<std::int16_t>(mClient.wTop + TitleHeight());
}

int PegWindow::Message(const PegMessage& mesg)
{
    if (mesg.wType != PM_CLOSE) return PegThing::Message(mesg);
    // Execute is still on the stack during a modal run and uses the window afterwards, so the
    // window is only marked done, not destroyed.
    if (mModal) {
        mDone = true;
        mReturn = mesg.lData;
    } else {
        Destroy(this);
    }
    return 0;
}

void PegWindow::DrawFrame()
{
    const int width = FrameWidth(Style());
    if (width == 2) {
        Rectangle(mReal, PegColor(WHITE, mColor, CF_NONE), 1);
        Rectangle(mReal.Shrunk(1), PegColor(DARKGRAY, mColor, CF_NONE), 1);
        // These lines overwrite the bottom and right edges of the white frame, leaving light edges
        // at the top left and dark ones at the bottom right.
        Line(mReal.wLeft, mReal.wBottom, mReal.wRight, mReal.wBottom, BLACK);
        Line(mReal.wRight, mReal.wTop, mReal.wRight, mReal.wBottom, BLACK);
    } else if (width == 1) {
        Rectangle(mReal, PegColor(BLACK, mColor, CF_NONE), 1);
    }
    Rectangle(mClient, PegColor(mColor, mColor, CF_FILL), 0);
}

void PegWindow::Draw()
{
    BeginDraw();
    DrawFrame();
    DrawChildren();
    EndDraw();
}

int PegWindow::Execute()
{
    PegPresentationManager* presentation = Presentation();
    if (!presentation) return 0;
    if (!Parent()) {
        // Centred before Add, so that the redraw caused by Add already shows the final place.
        presentation->Center(this);
        presentation->Add(this);
    }
    mModal = true;
    mDone = false;
    mReturn = 0;
    presentation->RunModal(this);
    mModal = false;
    if (Parent()) Remove(this);
    return mReturn;
}

PegDialog::PegDialog(const PegRect& rect, const char* title, std::uint16_t style)
    : PegWindow(rect, style), mTitle(title ? title : ""), mHasTitle(title != nullptr)
{
    // The base constructor computed the client rectangle before mHasTitle was set, so it is
    // computed again. An empty title still gets a bar; a null one does not.
    InitClient();
    UpdateClip();
}

PegDialog::PegDialog(const char* title, std::uint16_t style) : PegDialog(PegRect(), title, style) {}

int PegDialog::TitleHeight() const
{
    return mHasTitle ? kTitleBar : 0;
}

void PegDialog::Draw()
{
    BeginDraw();
    DrawFrame();
    if (mHasTitle) {
        const int frame = FrameWidth(Style());
        const PegRect bar(mReal.wLeft + frame, mReal.wTop + frame, mReal.wRight - frame, mReal.wTop + frame + kTitleBar - 1);
        Rectangle(bar, PegColor(BLUE, BLUE, CF_FILL), 0);
        DrawText(PegPoint{std::int16_t(bar.wLeft + 4), std::int16_t(bar.wTop + (kTitleBar - PegFont13.uHeight) / 2)},
                 mTitle.c_str(), PegColor(WHITE, BLUE, CF_NONE), &PegFont13);
    }
    DrawChildren();
    EndDraw();
}

PegMessageWindow::PegMessageWindow(const char* title, const char* text, std::uint16_t style)
    : PegDialog(title, style)
{
    std::string all = text ? text : "";
    std::size_t start = 0;
    // The text "a\n\nb" gives three lines, the middle one empty; null text gives a single empty
    // line.
    for (;;) {
        const std::size_t end = all.find('\n', start);
        mLines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int width = PegThing::TextWidth(title ? title : "", &PegFont13) + 2 * kMargin;
    for (const std::string& line : mLines) width = std::max(width, PegThing::TextWidth(line.c_str(), &PegFont13) + 2 * kMargin);
    width = std::max(width, kButtonWidth + 2 * kMargin);
    int height = int(mLines.size()) * PegFont13.uHeight + 2 * kMargin;
    if (style & MW_OK) height += kButtonHeight + kMargin;
    const int frame = FrameWidth(style);
    // Text beyond the caps of 470 and 262 is not wrapped or scrolled; it is clipped when drawn.
    Resize(PegRect::Sized(0, 0, std::min(width + 2 * frame, 470), std::min(height + 2 * frame + TitleHeight(), 262)));
}

// Draw and the hit test both call this, so they agree on the place. With a client bottom of 97 the
// button covers rows 66 to 87, leaving the 10-pixel margin below. Without MW_OK the rectangle is
// empty.
PegRect PegMessageWindow::OkButton() const
{
    if (!(Style() & MW_OK)) return PegRect();
    const int left = mClient.wLeft + (mClient.Width() - kButtonWidth) / 2;
    return PegRect::Sized(left, mClient.wBottom - kMargin - kButtonHeight + 1, kButtonWidth, kButtonHeight);
}

void PegMessageWindow::Close()
{
    PegMessage close(PM_CLOSE, this);
    Message(close);
}

int PegMessageWindow::Message(const PegMessage& mesg)
{
    switch (mesg.wType) {
    case PM_LBUTTONUP:
        if (!(Style() & MW_OK) || OkButton().Contains(mesg.Point)) Close();
        return 0;
    case PM_KEY:
        if (mesg.lData == 13 || mesg.lData == 32 || mesg.lData == 27) Close();
        return 0;
    default:
        return PegDialog::Message(mesg);
    }
}

void PegMessageWindow::Draw()
{
    // This pair encloses the one in PegDialog::Draw, so the screen is updated only after the text
    // and button are drawn too.
    BeginDraw();
    PegDialog::Draw();
    int y = mClient.wTop + kMargin;
    for (const std::string& line : mLines) {
        DrawText(PegPoint{std::int16_t(mClient.wLeft + kMargin), std::int16_t(y)}, line.c_str(),
                 PegColor(BLACK, mColor, CF_NONE), &PegFont13);
        y += PegFont13.uHeight;
    }
    const PegRect ok = OkButton();
    if (!ok.IsEmpty()) {
        Rectangle(ok, PegColor(BLACK, WHITE, CF_FILL), 1);
        const int w = PegThing::TextWidth("OK", &PegFont13);
        DrawText(PegPoint{std::int16_t(ok.wLeft + (ok.Width() - w) / 2), std::int16_t(ok.wTop + (ok.Height() - PegFont13.uHeight) / 2)},
                 "OK", PegColor(BLACK, WHITE, CF_NONE), &PegFont13);
    }
    EndDraw();
}
