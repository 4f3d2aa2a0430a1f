// The window adapter of the fabric and technique advisor. The application that shows the
// advisor derives from it, supplies the window content (createContent) and registers one
// factory before the first createWindow. show opens the content in a modal full-screen dialog
// (or closes it when it is open), close asks the shown content to close.
//
// Process-wide: the factory, whether the advisor is open and the content shown. createWindow
// without a factory traces an Error on "UICSew" and makes nothing. Window thread only.
#pragma once

#include "ui/UICI/IUIWinAdapter.h"

class PegThing;

namespace UICSew {

class CUICSewOrvissa;

class IUICSewWinOrvissa : public UICI::IUIWinAdapter {
public:
    // What the application shows: the kit thing in the dialog, and its close operation.
    class IContent {
    public:
        virtual ~IContent();
        virtual PegThing* getThing() = 0;
        virtual int close() = 0;
    };

    class IFactory {
    public:
        virtual ~IFactory();
        virtual IUICSewWinOrvissa* create(CUICSewOrvissa* advisor) = 0;
    };

    // A failed check without an advisor.
    explicit IUICSewWinOrvissa(CUICSewOrvissa* advisor);
    ~IUICSewWinOrvissa() override;

    // The result of the modal dialog, or of close when the advisor is open; 0 without content.
    int show();
    // 0 when the advisor is not open; else the content's close result, 1 without content.
    virtual int closeWindow();
    void close() override { closeWindow(); }
    virtual IContent* createContent() = 0;

    CUICSewOrvissa* getAdvisor() const { return m_advisor; }

    // A second factory is a failed check; the adapter owns the factory from then on.
    static void setFactory(IFactory* factory);
    // Without a factory, a failed check.
    static void deleteFactory();
    static bool hasFactory();
    // The factory's window for the advisor; null, with an Error line, without a factory.
    static IUICSewWinOrvissa* createWindow(CUICSewOrvissa* advisor);
    static bool isOpen();

private:
    CUICSewOrvissa* m_advisor;
};

}  // namespace UICSew
