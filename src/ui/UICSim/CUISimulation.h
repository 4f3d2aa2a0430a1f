// The simulation UI application: a sub-application of the display that owns the two simulator
// objects that live for the whole run, the fabric view's observer and the simulated bobbin
// winder, made by its create step on the thread that runs it (the window thread) and deleted by
// its terminate step. It has no children and handles no bus message; it confirms the initialise
// and deinitialise requests at once. Its bus-handler name is "CUISimulation".
#pragma once

#include <memory>
#include <string>

#include "ui/UICI/IUISubApp.h"

namespace UICSim {

class CSimFabricObserver;
class CUICSimBobbinWinder;

class CUISimulation : public UICI::IUISubApp {
public:
    // On the thread (null: started on one later).
    explicit CUISimulation(OXF::OMThread* thread);
    ~CUISimulation() override;

    std::string getName() const override { return "CUISimulation"; }
    // Makes the fabric observer and the bobbin winder; true.
    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    // Nothing: the application has no behaviours of its own to start.
    void onStart() override {}
    // Deletes the fabric observer and the bobbin winder.
    void onTerminate() override;

    // Null outside create and terminate.
    CSimFabricObserver* getFabricObserver() const { return m_fabricObserver.get(); }
    CUICSimBobbinWinder* getBobbinWinder() const { return m_bobbinWinder.get(); }

private:
    std::unique_ptr<CSimFabricObserver> m_fabricObserver;
    std::unique_ptr<CUICSimBobbinWinder> m_bobbinWinder;
};

}  // namespace UICSim
