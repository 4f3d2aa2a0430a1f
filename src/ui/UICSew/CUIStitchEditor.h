// The embedded stitch editor of the sewing screens, in its least form until the editor itself
// is built: a counted object that knows its sewing sub-application. Window thread.
#pragma once

#include "ui/UIF/IUIFReferenceCounted.h"

namespace UICSew {

class CUICSewApp;

class CUIStitchEditor : public UIF::IUIFReferenceCounted {
public:
    // The sub-application is not owned; null is a failed check.
    explicit CUIStitchEditor(CUICSewApp* app);

    CUICSewApp* getSewApp() const { return m_app; }

private:
    CUICSewApp* m_app;
};

}  // namespace UICSew
