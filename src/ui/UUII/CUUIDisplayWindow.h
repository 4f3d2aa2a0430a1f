// The display for the snapshot service: the window thread, and the display thing of the UI
// manager's window manager (the given manager, else the registered one).
#pragma once

#include <functional>

#include "interfaces/DSSI/IDisplayWindow.h"

namespace UUII {

class IUUIMGR;

class CUUIDisplayWindow : public DSSI::IDisplayWindow {
public:
    explicit CUUIDisplayWindow(IUUIMGR* ui = nullptr) : m_ui(ui) {}

    bool isOpen() const override;
    bool post(std::function<void()> work) override;
    PegThing* getDisplayThing() override;

    // The one the program entry installs: it follows the registered manager.
    static CUUIDisplayWindow& ofThreadOwner();

private:
    IUUIMGR* manager() const;

    IUUIMGR* m_ui;
};

}  // namespace UUII
