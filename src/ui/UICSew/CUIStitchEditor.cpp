#include "ui/UICSew/CUIStitchEditor.h"

#include "framework/TCSI/Assertion.h"

namespace UICSew {

CUIStitchEditor::CUIStitchEditor(CUICSewApp* app) : m_app(app)
{
    QEL_ASSERT(app != nullptr);
}

}  // namespace UICSew
