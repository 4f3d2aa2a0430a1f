// Windows of the kit: a window draws its frame (by its style: FF_NONE, FF_THIN, FF_RAISED) and
// fills its client rectangle, and can run modally: Execute adds it to the presentation manager
// when it has no parent, runs the presentation manager's nested loop until a close message (6)
// reaches it, takes it out of the tree and answers the close message's data. A close message to
// a window that does not run modally destroys it.
//
// A dialog may carry a title bar. A message window shows a title and a text (lines split at
// "\n") and, with MW_OK, an OK button; a release of the pen, Enter, space or Escape closes it.
#pragma once

#include <string>
#include <vector>

#include "platform/peg/PegThing.h"

class PegWindow : public PegThing {
public:
    explicit PegWindow(const PegRect& rect, std::uint16_t style = FF_RAISED);
    explicit PegWindow(std::uint16_t style = FF_RAISED);

    int Message(const PegMessage& mesg) override;
    void Draw() override;
    virtual int Execute();
    bool ExecuteDone() const { return mDone; }
    bool IsModal() const { return mModal; }
    void SetColor(COLORVAL color) { mColor = color; }

protected:
    void InitClient() override;
    // The frame and the client fill.
    void DrawFrame();
    static int FrameWidth(std::uint16_t style);
    // Height of the title bar above the client area; 0 without one.
    virtual int TitleHeight() const { return 0; }

    COLORVAL mColor = LIGHTGRAY;

private:
    bool mModal = false;
    bool mDone = false;
    int mReturn = 0;
};

class PegDialog : public PegWindow {
public:
    PegDialog(const PegRect& rect, const char* title = nullptr, std::uint16_t style = FF_RAISED);
    explicit PegDialog(const char* title = nullptr, std::uint16_t style = FF_RAISED);

    void Draw() override;
    const std::string& GetTitle() const { return mTitle; }

protected:
    int TitleHeight() const override;

private:
    std::string mTitle;
    bool mHasTitle;
};

class PegMessageWindow : public PegDialog {
public:
    PegMessageWindow(const char* title, const char* text, std::uint16_t style = FF_RAISED | MW_OK);

    int Message(const PegMessage& mesg) override;
    void Draw() override;

private:
    PegRect OkButton() const;
    void Close();

    std::vector<std::string> mLines;
};
