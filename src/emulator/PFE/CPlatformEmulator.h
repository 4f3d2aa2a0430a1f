// The platform emulator: the reactive object on the emulator's thread that loads the
// expression namespace, owns it, adds the IIC device "IO_IicDevice" and, once the first
// operating item has announced itself, sends the emulator tick (CMsgPFETick) on every 10 ms
// framework tick while a receiver needs it (its timer rests while none does, CTickDemand.h).
//
// Statechart: ROOT holds the or-state running, which holds idle (the default) and initialized.
// evPFEStartup, in either leaf, loads the namespace (initialize) without a change of state;
// evPFEDoInitialize takes idle to initialized, whose entry makes the ticker and whose exit
// deletes it. Nothing leaves initialized.
//
// Where the namespace file is: the class catalogue's entry "ExpressionNamespace" names it, its
// import file name "D\B" giving the file "V:\D\B1.xml". A catalogue without that entry, or a
// file that is missing or refused, is reported on "PFE"; the emulator then runs on the
// built-in namespace: the shipped one, compiled in, so the machine runs whole on it.
#pragma once

#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "system/SYMI/CConfirmationToken.h"

namespace OXF {
class OMOSEventFlag;
}

namespace UTIL {
class CCompletion;
}

namespace PFE {

class CEmulatorTicker;
class CExpressionNamespace;
class CSimIIcDevice;

class CPlatformEmulator : public OXF::OMTableReactive<CPlatformEmulator> {
public:
    enum State { kRoot, kRunning, kIdle, kInitialized };

    static constexpr const char* kFallbackSource = "the built-in namespace";

    explicit CPlatformEmulator(OXF::OMThread* thread);
    ~CPlatformEmulator() override;

    // On the creator's thread: asks the emulator to load its namespace and waits until it has.
    void startup();
    // The item pass of the namespace with copies of the token.
    void initializeItems(SYMI::CConfirmationTokenPtr token);
    // Asks for the state initialized (queued to the emulator's thread).
    virtual bool requestInitialized();
    // On another thread than the emulator's: deletes the ticker, the namespace and the IIC
    // device on the emulator's thread and lets the framework delete the emulator there
    // afterwards; returns when the emulator is gone.
    void shutdown();

    CExpressionNamespace* getNamespace() const { return m_namespace.get(); }
    bool isInitialized() const;

private:
    class CMsgReceiver;
    struct CChart;

    // On the emulator's thread: the statechart's actions and what they call.
    void initialize();
    void makeTicker();
    void deleteTicker();
    void tearDown();
    void loadNamespace();
    void reportLoaded();

    OXF::OMOSEventFlag* m_startupFlag;
    std::unique_ptr<CExpressionNamespace> m_namespace;
    std::unique_ptr<CMsgReceiver> m_itemReceiver;
    std::unique_ptr<CSimIIcDevice> m_iicDevice;
    std::unique_ptr<CEmulatorTicker> m_ticker;
    UTIL::CCompletion* m_shutDown = nullptr;
};

}  // namespace PFE
