// The operating-items window in a test: the window thread, messaging started, a registry store
// of its own with "DisplayItems" 1, the manager made; items are described and changed by the
// test as the emulator would, change requests are caught by a spy on a worker thread, and the
// windows are looked at on the operating-items thread.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemInitialized.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "emulator/PFGWin32/COperatingItemControl.h"
#include "emulator/PFGWin32/COperatingItemList.h"
#include "emulator/PFGWin32/COperatingItemsThread.h"
#include "emulator/PFGWin32/CPlatformEmulatorStandardGuiMGR.h"
#include "platform/Registry.h"
#include "platform/ToolWindows.h"
#include "support/TemporaryFolder.h"
#include "ui/UITesting.h"

namespace operating_items_testing {

using PFGWin32::COperatingItemControl;
using PFGWin32::CPlatformEmulatorStandardGuiMGR;
using testing_support::eventually;

// The change requests of the ids it observes, as "<id>=<value>".
class ChangeSpy : public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueReceiver {
public:
    void receive(std::string itemId, double value) override
    {
        std::lock_guard lock(mutex);
        seen.push_back(itemId + "=" + std::to_string(value));
    }
    std::vector<std::string> all()
    {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::mutex mutex;
    std::vector<std::string> seen;
};

struct Item {
    std::string id;
    std::uint32_t kind = 1;
    double value = 0.0;
    double factor = 1.0;
    double rangeMin = 0.0;
    double rangeMax = 1.0;
    bool input = true;
    std::string description = "what it is";
};

class OperatingItemsTest : public ui_testing::WindowThreadTest {
protected:
    static std::string key(const std::string& id) { return COperatingItemControl::keyPrefix + id; }

    void SetUp() override
    {
        WindowThreadTest::SetUp();
        previousRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(folder.path() / "registry");
        registry().writeValue32(CPlatformEmulatorStandardGuiMGR::registryKey, CPlatformEmulatorStandardGuiMGR::displayItemsName, 1);
        spyThread = &make<thread_manager_testing::OnThread>(registered("Spy", 20).getThread());
        ASSERT_TRUE(spyThread->run([this] {
            spy = new ChangeSpy;
            senders = new Senders;
        }));
    }
    void TearDown() override
    {
        CPlatformEmulatorStandardGuiMGR::destroy();
        if (spy) {
            spyThread->run([this] {
                delete spy;
                delete senders;
            });
        }
        host::ToolDesktop::setScreenSize(host::ToolDesktop::defaultScreenWidth, host::ToolDesktop::defaultScreenHeight);
        host::setRegistryFile(previousRegistry);
        WindowThreadTest::TearDown();
    }

    static host::Registry& registry() { return host::currentUserRegistry(); }

    // Makes the manager; false when none was made.
    bool start()
    {
        CPlatformEmulatorStandardGuiMGR::create();
        return CPlatformEmulatorStandardGuiMGR::getInstance() != nullptr;
    }
    PFGWin32::COperatingItemsThread& items() { return CPlatformEmulatorStandardGuiMGR::getInstance()->getItemsThread(); }
    host::ToolDesktop& desktop() { return items().getDesktop(); }
    // Runs the code on the operating-items thread.
    void onItems(std::function<void()> code) { items().call(std::move(code)); }

    // Both sides of the item, as the emulator describes them; the spy observes its changes.
    void describe(const Item& item)
    {
        senders->describer.send(item.id, item.kind, true, item.description, item.value, item.factor, item.rangeMin, item.rangeMax,
                       std::string("unit"));
        if (item.input) senders->describer.send(item.id, item.kind, false, std::string(), 0.0, 0.0, 0.0, 0.0, std::string());
        spy->observeItem(item.id, true);
    }
    void report(const std::string& id, double value) { senders->reporter.send(id, value); }

    // The control of the id once its windows (and, for an item with an input side, its input
    // part) exist; null when they do not come.
    COperatingItemControl* control(const std::string& id, bool input = true)
    {
        COperatingItemControl* found = nullptr;
        bool ready = false;
        eventually([&] {
            // The id table belongs to the window thread, the windows to the operating-items thread.
            onWindowThread([&] { found = COperatingItemControl::find(id); });
            if (found) onItems([&] { ready = found->getItemWindow() && (!input || found->getEditBox()->isVisible()); });
            return ready;
        });
        return ready ? found : nullptr;
    }
    COperatingItemControl* find(const std::string& id)
    {
        COperatingItemControl* found = nullptr;
        onWindowThread([&] { found = COperatingItemControl::find(id); });
        return found;
    }
    // What a property of the item's windows is, read on their thread.
    template <class T>
    T read(std::function<T()> what)
    {
        T value{};
        onItems([&] { value = what(); });
        return value;
    }
    host::ToolRect rectOf(COperatingItemControl* c) { return read<host::ToolRect>([&] { return desktop().windowRect(*c->getItemWindow()); }); }
    bool visible(COperatingItemControl* c) { return read<bool>([&] { return c->getItemWindow()->isVisible(); }); }
    std::string shown(COperatingItemControl* c) { return read<std::string>([&] { return c->getValueWindow()->text(); }); }
    PFGWin32::COperatingItemList& list() { return items().getList(); }

    // The user's input, through the thread's queue as the presenter posts it.
    void input(host::ToolInput in) { desktop().postInput(in); }
    void press(int x, int y, unsigned modifiers = 0)
    {
        host::ToolInput in;
        in.kind = host::ToolInput::Press;
        in.x = x;
        in.y = y;
        in.modifiers = modifiers;
        input(in);
    }
    void type(const std::string& text)
    {
        for (char c : text) {
            host::ToolInput in;
            in.kind = host::ToolInput::Char;
            in.character = c;
            input(in);
        }
    }
    // Presses the entry of the id in the list of controls.
    void pressEntry(const std::string& id, unsigned modifiers = 0)
    {
        int x = 0;
        int y = -1;
        onItems([&] {
            const host::ToolRect r = desktop().windowRect(*list().getListBox());
            const auto& entries = list().getListBox()->entries();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].text == id) y = r.y + 1 + static_cast<int>(i) * host::ToolDesktop::rowHeight + 4;
            }
            x = r.x + 10;
        });
        ASSERT_GE(y, 0) << id;
        press(x, y, modifiers);
    }
    std::vector<std::string> requests() { return spy->all(); }
    bool requested(const std::string& text)
    {
        return eventually([&] {
            const std::vector<std::string> all = requests();
            return std::find(all.begin(), all.end(), text) != all.end();
        });
    }

    testing_support::TemporaryFolder folder{"qel-items"};
    std::filesystem::path previousRegistry;
    thread_manager_testing::OnThread* spyThread = nullptr;
    ChangeSpy* spy = nullptr;
    // What the emulator sends, from the spy's thread (a sender belongs to a framework thread).
    struct Senders {
        PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedSender describer;
        PFEI::CMsgPFEItemValueChanged::CMsgPFEItemValueChangedSender reporter;
    };
    Senders* senders = nullptr;
};

}  // namespace operating_items_testing
