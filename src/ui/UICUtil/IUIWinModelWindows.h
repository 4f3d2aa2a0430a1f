// The display's windows that open and close by themselves on a model of the common UI: the
// bobbin-winder speed window while the winder is on, the maintenance window while lubrication or
// maintenance is due, the exception window while exceptions are listed and the violated-
// conditions window while condition items wait for the user. Each adapter observes its model
// (holding a reference) and leaves the window's look to the main UI (createContent). Opening
// plays the key click, builds a new content and shows it over the current window: modeless, or,
// for the maintenance window, modal over the whole screen. The modal loop runs in a handler of
// its own on the window thread (not inside the model's notification, whose handler would hold
// back the model's later messages), serves the thread's queue while it runs, and ends when the
// model's later notification closes the window. Closing lets the content destroy itself through the
// kit's queue. The bobbin-winder window is shown anew on each notification while the winder
// stays on. An adapter closes its window when it is destroyed. Window thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UIF/CUIFModel.h"

class PegThing;

namespace UICUtil {

class CUIModelBobbinWinderSpeed;
class CUIModelExceptions;
class CUIModelMaintenance;
class CUIModelViolatedConditions;
class CUITraceLog;

// The shared open and close of the four adapters.
class CUIModelFollowingWindow : public UICI::IUIWinAdapter, public UIF::CUIFModelCB {
public:
    ~CUIModelFollowingWindow() override;

    void close() override;
    void onModelChanged() override;
    bool isShown() const { return m_shown; }
    // The window's content, built on each opening.
    virtual PegThing* createContent() = 0;

protected:
    enum class EShow { kModeless, kModal, kModelessRenewed };

    // The model must not be none (a failed check).
    CUIModelFollowingWindow(UIF::CUIFModel* model, EShow show);
    // Whether the window is to be open now.
    virtual bool isWanted() = 0;

private:
    void open();
    void runModal();

    MMU::CRcPtr<UIF::CUIFModel> m_model;
    EShow m_show;
    bool m_shown = false;
    PegThing* m_content = nullptr;
    // Counts the openings, so that a modal run meant for an earlier one does nothing.
    std::uint32_t m_openings = 0;
    // Gone with the adapter: a modal run started for it checks it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class IUIWinBobbinWinderSpeed : public CUIModelFollowingWindow {
public:
    explicit IUIWinBobbinWinderSpeed(CUIModelBobbinWinderSpeed* model);
    CUIModelBobbinWinderSpeed* getModelBobbinWinderSpeed() const { return m_model; }
    // From the speed model's parameter set.
    UIF::CUIFValueModel* getParameterCB(std::int32_t id) override;

protected:
    bool isWanted() override;

private:
    CUIModelBobbinWinderSpeed* m_model;
};

class IUIWinMaintenance : public CUIModelFollowingWindow {
public:
    explicit IUIWinMaintenance(CUIModelMaintenance* model);
    CUIModelMaintenance* getModelMaintenance() const { return m_model; }

protected:
    bool isWanted() override;

private:
    CUIModelMaintenance* m_model;
};

class IUIWinExceptions : public CUIModelFollowingWindow {
public:
    // Also makes and creates the trace log.
    explicit IUIWinExceptions(CUIModelExceptions* model);
    // Terminates the trace log.
    ~IUIWinExceptions() override;
    CUIModelExceptions* getModelExceptions() const { return m_model; }
    CUITraceLog* getTraceLog() const { return m_traceLog; }

protected:
    bool isWanted() override;

private:
    CUIModelExceptions* m_model;
    CUITraceLog* m_traceLog;
};

class IUIWinViolatedConditions : public CUIModelFollowingWindow {
public:
    explicit IUIWinViolatedConditions(CUIModelViolatedConditions* model);
    CUIModelViolatedConditions* getModelViolatedConditions() const { return m_model; }

protected:
    bool isWanted() override;

private:
    CUIModelViolatedConditions* m_model;
};

}  // namespace UICUtil
