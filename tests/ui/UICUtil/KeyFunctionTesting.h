// Helpers of the tests of the virtual-function routing in the UI: a system (persistence manager
// and bus, no machine controller) on the stepped tick with a key-code map of the test's, a
// worker "UIT" for the UI objects, a sender of key states, virtual functions and system modes,
// and UI actions that record their runs.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "machine/MachineTesting.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/UICITesting.h"

namespace key_function_testing {

using machine_testing::MachineSystemTest;
using messaging_testing::Worker;
using testing_support::eventually;

// Runs of the recording actions and other events, in order.
class Journal {
public:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_entries, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Notes its name at each run.
class NamedAction : public UICI::IUIAction {
public:
    NamedAction(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}
    using IUIAction::execute;
    void execute(float) override { m_journal.add(m_name); }

private:
    std::string m_name;
    Journal& m_journal;
};

struct Senders {
    KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender keys;
    VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender functions;
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender modes;
};

struct MapEntry {
    std::uint16_t function;
    std::vector<std::uint16_t> keys;
    bool onPressed = true;
};

// The stored form of a key-code map.
inline std::string keyCodeMap(const std::vector<MapEntry>& entries)
{
    std::string text = "<root>\r\n<VFM::CKeyCodeMap ID=\"1\" VERSION=\"0\">\r\n<Entries>\r\n";
    for (const MapEntry& e : entries) {
        text += "<Element v=\"KeyCodeMapEntry\" ID=\"0\" VERSION=\"0\"><Priority>0 </Priority>";
        text += std::string("<ActivationOnPressed>") + (e.onPressed ? "1" : "0") + " </ActivationOnPressed><KeyCode>";
        for (std::uint16_t key : e.keys) text += "<e>" + std::to_string(key) + " </e>";
        text += "</KeyCode><VirtualFunctionCode>" + std::to_string(e.function) +
                " </VirtualFunctionCode><XOR_Functions></XOR_Functions></Element>\r\n";
    }
    return text + "</Entries>\r\n</VFM::CKeyCodeMap>\r\n</root>\r\n";
}

class KeyFunctionTest : public MachineSystemTest {
protected:
    // The map, then the system without machine controller, the sender and the UI worker.
    void startWith(const std::vector<MapEntry>& entries)
    {
        testing_support::writeFile(root / "CKeyCodeMap1.xml", keyCodeMap(entries));
        start(false);
        ui = worker("UIT");
        senders = &makeOn<Senders>(tst);
    }
    void TearDown() override
    {
        if (senders != nullptr) {
            for (std::uint16_t key : m_held) tst.run([&] { senders->keys.send(key, false); });
        }
        MachineSystemTest::TearDown();
    }
    // A key state from the key input; waits until the UI worker has taken it.
    void key(std::uint16_t code, bool pressed)
    {
        tst.run([&] { senders->keys.send(code, pressed); });
        ui.flush();
        if (pressed) {
            m_held.push_back(code);
        } else {
            std::erase(m_held, code);
        }
    }
    // A virtual function as a screen button sends it.
    void function(std::int32_t code)
    {
        tst.run([&] { senders->functions.send(code); });
        ui.flush();
    }
    void mode(std::int32_t runMode, std::int32_t subMode)
    {
        tst.run([&] { senders->modes.send(runMode, subMode); });
        ui.flush();
    }
    // The 10 ms ticks, the UI worker served after each.
    void advance(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            step();
            ui.flush();
        }
    }
    // A recording action whose first reference the test holds until the end.
    NamedAction* action(const std::string& name)
    {
        m_actions.emplace_back(new NamedAction(name, journal));
        return static_cast<NamedAction*>(m_actions.back().get());
    }

    Journal journal;
    Worker ui{};
    Senders* senders = nullptr;

private:
    std::vector<std::uint16_t> m_held;
    std::vector<MMU::CRcPtr<UICI::IUIAction>> m_actions;
};

}  // namespace key_function_testing
