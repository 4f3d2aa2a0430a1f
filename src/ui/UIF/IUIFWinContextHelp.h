// The help window of context help: its root thing (a panel with a card deck: card 0 invites a
// tap, card 1 holds an HTML panel bound to the help model) and two models. The page model is
// the card the deck shows; the help model's value text is the page name, so the HTML panel
// loads that page when its card is shown.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFValueModel.h"

class PegThing;

namespace UIF {

class IUIFWinContextHelp {
public:
    class CModelHelp;

    IUIFWinContextHelp();
    virtual ~IUIFWinContextHelp();
    IUIFWinContextHelp(const IUIFWinContextHelp&) = delete;
    IUIFWinContextHelp& operator=(const IUIFWinContextHelp&) = delete;

    virtual PegThing* getRootThing() = 0;

    CModelHelp* getHelpModel() const { return m_help.get(); }
    CUIFValueModel* getPageModel() const { return m_page.get(); }
    // The page name (kept as the pointer, not copied) and the help card.
    void setTopic(const char* name);

private:
    MMU::CRcPtr<CModelHelp> m_help;
    MMU::CRcPtr<CUIFValueModel> m_page;
};

class IUIFWinContextHelp::CModelHelp : public CUIFDefaultPresentationModel {
public:
    // The picture of the page name the first request sees.
    IUIFBitmapProvider* getBitmapProvider() override;
    // A new provider with its own copy of the page name; null without one.
    IUIFTextProvider* getValueTextProvider() override;
    void setPageName(const char* name) { m_pageName = name; }
    const char* getPageName() const { return m_pageName; }

private:
    const char* m_pageName = nullptr;
    MMU::CRcPtr<CUIFLoadableBitmapProvider> m_bitmap;
};

}  // namespace UIF
