/*
 * Runs the advisor as a modal dialog and keeps its open state in process-wide statics, so one
 * advisor at a time counts as open whichever adapter is asked. show raises the flag, obtains the
 * content and stays inside the dialog until it ends; closeWindow, called meanwhile, clears the
 * statics and passes the request on to the content.
 */
#include "ui/UICSew/IUICSewWinOrvissa.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICSew/CUICSewOrvissa.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UICUtil/CurrentWindow.h"
#include "ui/UIF/CUIFDialog.h"

namespace UICSew {

namespace {

IUICSewWinOrvissa::IFactory* s_advisorFactory = nullptr;
bool s_advisorOpen = false;
IUICSewWinOrvissa::IContent* s_advisorContent = nullptr;

}  // namespace

IUICSewWinOrvissa::IContent::~IContent() = default;

IUICSewWinOrvissa::IFactory::~IFactory() = default;

IUICSewWinOrvissa::IUICSewWinOrvissa(CUICSewOrvissa* advisor) : m_advisor(advisor)
{
    QEL_ASSERT(advisor != nullptr);
}

IUICSewWinOrvissa::~IUICSewWinOrvissa() = default;

int IUICSewWinOrvissa::show()
{
    // The flag is static, so a second show closes the advisor even when another adapter opened it.
    if (s_advisorOpen) return closeWindow();
    s_advisorOpen = true;
    s_advisorContent = createContent();
    m_advisor->clearTimersBound();
    PegThing* thing = s_advisorContent ? s_advisorContent->getThing() : nullptr;
    if (!thing) {
        // No dialog runs without a thing, so the flag is lowered again; left up, the next show
        // would take the closing path.
        s_advisorOpen = false;
        s_advisorContent = nullptr;
        return 0;
    }
    UIF::CUIFDialog dialog(thing);
    const int result = dialog.executeFullScreen(UICUtil::currentWindow());
    s_advisorOpen = false;
    s_advisorContent = nullptr;
    return result;
}

int IUICSewWinOrvissa::closeWindow()
{
    if (!s_advisorOpen) return 0;
    s_advisorOpen = false;
    if (!s_advisorContent) return 1;
    // The statics are cleared before close runs, so a nested closeWindow finds nothing open and
    // returns 0.
    IContent* content = s_advisorContent;
    s_advisorContent = nullptr;
    return content->close();
}

void IUICSewWinOrvissa::setFactory(IFactory* factory)
{
    QEL_ASSERT(s_advisorFactory == nullptr);
    s_advisorFactory = factory;
}

void IUICSewWinOrvissa::deleteFactory()
{
    QEL_ASSERT(s_advisorFactory != nullptr);
    delete s_advisorFactory;
    s_advisorFactory = nullptr;
}

bool IUICSewWinOrvissa::hasFactory()
{
    return s_advisorFactory != nullptr;
}

IUICSewWinOrvissa* IUICSewWinOrvissa::createWindow(CUICSewOrvissa* advisor)
{
    if (!s_advisorFactory) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "IUICSewWinOrvissa: no advisor window factory registered");
        return nullptr;
    }
    return s_advisorFactory->create(advisor);
}

bool IUICSewWinOrvissa::isOpen()
{
    return s_advisorOpen;
}

}  // namespace UICSew
