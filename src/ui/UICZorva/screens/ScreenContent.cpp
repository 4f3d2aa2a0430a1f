/*
 * Keeps at most one widget tree, with a non-null m_built.root as the sign that it exists, so
 * repeated build or release calls are harmless.
 */
#include "ui/UICZorva/screens/ScreenContent.h"

#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva::screens {

// The description is held by reference and must outlive this object.
CScreenContent::CScreenContent(const Description& description, bool redrawWhenBuilt)
    : m_description(description), m_redrawWhenBuilt(redrawWhenBuilt)
{
}

bool CScreenContent::build(PegThing* parent, UICI::IUIWinAdapter* adapter)
{
    if (m_built.root) {
        if (m_redrawWhenBuilt) requestRedraw();
        return true;
    }
    // A failed build leaves the root null, so the next call tries again.
    m_built = buildTree(m_description, adapter);
    if (!m_built.root) return false;
    if (parent) {
        m_built.root->centerIn(parent);
        parent->Add(m_built.root, true);
    }
    return true;
}

void CScreenContent::release()
{
    // The content is emptied before Destroy, so a hide action that calls back here finds no tree.
    if (!m_built.root) return;
    PegThing* root = m_built.root;
    m_built = CBuiltScreen();
    root->Destroy(root);
    requestRedraw();
}

void CScreenContent::requestRedraw()
{
    PegMessageQueue* queue = PegThing::MessageQueue();
    PegPresentationManager* presentation = PegThing::Presentation();
    if (queue && presentation) queue->Push(PegMessage(PM_DRAW, presentation));
}

}  // namespace UICZorva::screens
