// The editor's picture source: a widget showing the editor draws through the stitch view
// registered under its style name (nothing without one). The drawing itself is the editor's
// (CUIStitchEditor::draw): the width band, the millimetre grid, the stitches of each
// repetition and the marks. The drawer holds the editor without a reference; an editor that
// goes detaches it. Window thread.
#pragma once

#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UICSew {

class CUIStitchEditor::CDrawer : public UIF::IUIFBitmapProvider {
public:
    explicit CDrawer(CUIStitchEditor* editor) : m_editor(editor) {}
    PegBitmap* getBitmap() override { return nullptr; }
    void drawEmpty(PegThing* thing) override;
    void detach() { m_editor = nullptr; }

private:
    CUIStitchEditor* m_editor;
};

}  // namespace UICSew
