/*
 * Joins a page name to the two models that a help window shows.
 */
#include "ui/UIF/IUIFWinContextHelp.h"

#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UIF {

IUIFWinContextHelp::IUIFWinContextHelp() : m_help(new CModelHelp), m_page(new CUIFDefaultValueModel)
{
}

IUIFWinContextHelp::~IUIFWinContextHelp() = default;

void IUIFWinContextHelp::setTopic(const char* name)
{
    // The name goes in before the card changes, so whoever reacts to the new card already finds
    // the new page.
    m_help->setPageName(name);
    m_page->setValue(1);
}

IUIFBitmapProvider* IUIFWinContextHelp::CModelHelp::getBitmapProvider()
{
    if (m_bitmap.isNull()) m_bitmap = new CUIFLoadableBitmapProvider(m_pageName != nullptr ? m_pageName : "");
    return m_bitmap.get();
}

IUIFTextProvider* IUIFWinContextHelp::CModelHelp::getValueTextProvider()
{
    // The provider starts uncounted, so the caller has to hold it.
    return m_pageName != nullptr ? new CUIFSimpleTextProvider(m_pageName, true) : nullptr;
}

}  // namespace UIF
