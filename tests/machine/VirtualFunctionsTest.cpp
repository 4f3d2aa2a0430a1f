// The virtual functions in a running system: the key-code map loaded through the persistence
// manager, a key-code handler on its owner's thread fed by key states and virtual-function
// messages, its callbacks, observers, chords, priorities and key clicks, and the script command
// CCmdVFMCheckFunction.
#include "MachineTesting.h"

#include <functional>
#include <set>

#include "commands/CMDI/CCmdExecuter.h"
#include "commands/CommandTesting.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"
#include "machine/MAC/CStartupKeyState.h"
#include "machine/VFM/CKeyCodeHandler.h"
#include "machine/VFM/CKeyCodeMap.h"
#include "machine/VFM/VFMEvents.h"
#include "support/StepOutcome.h"

using namespace machine_testing;

namespace {

using Entries = std::vector<std::string>;

// The tests fill this by position, as in {33, {1}, false}, so the order of the members matters and
// a new one belongs at the end with a default. The order differs from that of the stored elements,
// which keyCodeMap() sets.
struct MapEntry {
    std::uint16_t function;
    std::vector<std::uint16_t> keys;
    bool onPressed = true;
    std::uint16_t priority = 0;
    std::vector<std::uint16_t> excludes = {};
    const char* className = "KeyCodeMapEntry";
};

// Writes one list element with an <e> for each value. An empty list still gives the opening and
// closing tag, so an entry without keys or exclusions keeps the same structure.
std::string codes(const char* name, const std::vector<std::uint16_t>& values)
{
    std::string text = std::string("<") + name + ">\r\n";
    for (std::uint16_t value : values) text += "<e>" + std::to_string(value) + " </e>\r\n";
    return text + "</" + name + ">\r\n";
}

// The stored map, in the order given.
std::string keyCodeMap(const std::vector<MapEntry>& entries)
{
    std::string text = "<root>\r\n<VFM::CKeyCodeMap ID=\"1\" VERSION=\"0\">\r\n<Entries>\r\n";
    for (const MapEntry& e : entries) {
        // The class name goes into the element as given, which lets a test store an element of a
        // class the map does not know.
        text += std::string("<Element v=\"") + e.className + "\" ID=\"0\" VERSION=\"0\">\r\n";
        text += "<Priority>" + std::to_string(e.priority) + " </Priority>\r\n";
        text += std::string("<ActivationOnPressed>") + (e.onPressed ? "1" : "0") + " </ActivationOnPressed>\r\n";
        text += codes("KeyCode", e.keys);
        text += "<VirtualFunctionCode>" + std::to_string(e.function) + " </VirtualFunctionCode>\r\n";
        text += codes("XOR_Functions", e.excludes) + "</Element>\r\n";
    }
    return text + "</Entries>\r\n</VFM::CKeyCodeMap>\r\n</root>\r\n";
}

// What the callbacks, observers and the audio sink heard, in order.
class Journal {
public:
    // Callbacks add entries on the owner's thread while the test reads on its own, hence the lock.
    // The text is taken by value and moved in.
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    // The entries so far, forgotten.
    Entries take()
    {
        std::lock_guard lock(m_mutex);
        // Reading and emptying happen under one lock, so an entry added meanwhile lands either in
        // this result or in the next, never in both and never lost.
        return std::exchange(m_entries, {});
    }

private:
    std::mutex m_mutex;
    Entries m_entries;
};

class NamedCB : public VFMI::CVirtualFunctionCB {
public:
    // The journal pointer is dereferenced here, so it must not be null, and the journal has to
    // outlive the callback. The same holds for Observer and Speaker.
    NamedCB(std::string name, Journal* journal) : m_name(std::move(name)), m_journal(*journal) {}
    bool onVirtualFunction() override
    {
        m_journal.add(m_name);
        return true;
    }

private:
    std::string m_name;
    Journal& m_journal;
};

class Observer : public VFMI::IStateObserver {
public:
    explicit Observer(Journal* journal) : m_journal(*journal) {}
    // Observer entries carry the function code, as in "entered 32" and "left 33", so a test can
    // tell which of the two functions caused the change.
    void onStateEntered(std::uint16_t code) override { m_journal.add("entered " + std::to_string(code)); }
    void onStateLeft(std::uint16_t code) override { m_journal.add("left " + std::to_string(code)); }

private:
    Journal& m_journal;
};

class Speaker : public VFMI::IAudioFeedback {
public:
    explicit Speaker(Journal* journal) : m_journal(*journal) {}
    // to_string turns the 8-bit sound into digits, so sound 1 is noted as "sound 1" and not as a
    // control character.
    void playFeedback(std::uint8_t sound) override { m_journal.add("sound " + std::to_string(sound)); }

private:
    Journal& m_journal;
};

// Both senders are made together on the test's worker, and key() and function() send from that
// same worker.
struct Senders {
    KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender keys;
    VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionSender functions;
};

class VirtualFunctionTest : public MachineSystemTest {
protected:
    // The stored map, then the system (without machine controller) and the handler on "OWN".
    void startWith(const std::vector<MapEntry>& entries)
    {
        // The file has to be in place before the system and the handler start, because the map is
        // read from it when first needed.
        testing_support::writeFile(root / "CKeyCodeMap1.xml", keyCodeMap(entries));
        start(false);
        own = worker("OWN");
        senders = &makeOn<Senders>(tst);
        handler = &makeOn<VFM::CKeyCodeHandler>(own, own.thread);
        // The behaviour is started on the handler's own thread, and run() is used rather than a
        // direct call for that reason. The tests reach the handler the same way, through
        // onOwner().
        own.run([&] { ASSERT_TRUE(handler->startBehavior()); });
    }
    // The key states are the process's: the keys a test left held are released.
    void TearDown() override
    {
        // Tests that call start() themselves never make the senders and hold no keys, so there is
        // nothing to release for them.
        if (senders != nullptr) {
            // The release is sent directly and not through key(), because key() erases from m_held
            // and would invalidate the iterator of this loop. It comes before the base class takes
            // the system down, while the worker can still send.
            for (std::uint16_t code : m_held) tst.run([&] { senders->keys.send(code, false); });
        }
        MachineSystemTest::TearDown();
    }
    // The key input reports a key; waits until the handler has taken it.
    void key(std::uint16_t code, bool pressed)
    {
        tst.run([&] { senders->keys.send(code, pressed); });
        // Sending only queues the change for the handler. Without the flush a test could look at
        // the journal before the callback has run.
        own.flush();
        if (pressed) {
            m_held.insert(code);
        } else {
            // The set mirrors what was sent last for each key: pressing twice keeps one element,
            // and releasing a key that is not held is harmless.
            m_held.erase(code);
        }
    }
    // The code is 32 bits wide like the message's, so a test can send values that do not fit the
    // map's 16-bit function codes, such as -1 or 65568.
    void function(std::int32_t code)
    {
        tst.run([&] { senders->functions.send(code); });
        own.flush();
    }
    // The callback is made on the owner's worker, the thread on which the handler calls it.
    NamedCB& callback(const std::string& name) { return makeOn<NamedCB>(own, name, &journal); }
    void onOwner(const std::function<void(VFM::CKeyCodeHandler&)>& action)
    {
        // The action runs on the handler's thread, so registrations do not race with key messages
        // that are being handled there.
        own.run([&] { action(*handler); });
    }

    Journal journal;
    Worker own{};
    Senders* senders = nullptr;
    VFM::CKeyCodeHandler* handler = nullptr;

private:
    std::set<std::uint16_t> m_held;
};

// Lists the codes in the order the map holds them. Two entries for one function give the code
// twice, which makes both sorting and duplicates visible.
std::vector<std::uint16_t> functionsOf(const VFM::CKeyCodeMap& map)
{
    std::vector<std::uint16_t> functions;
    for (const VFM::CKeyCodeMapEntry* entry : map.getEntries()) functions.push_back(entry->getVirtualFunctionCode());
    return functions;
}

}  // namespace

TEST_F(VirtualFunctionTest, TheMapIsSortedByFunctionKeepingTheStoredOrderOfEqualCodes)
{
    // Stored as 40, 32, 33, 32, 50, 60 and expected as 32, 32, 33, 40, 50, 60. The two entries for
    // 32 differ in their key, 1 and then 2, which shows whether sorting swapped them.
    testing_support::writeFile(root / "CKeyCodeMap1.xml",
                               keyCodeMap({{40, {7}}, {32, {1}}, {33, {1}, false}, {32, {2}}, {50, {3, 4}}, {60, {}}}));
    start(false);
    // Eight threads ask at once: one map.
    std::vector<const VFM::CKeyCodeMap*> seen(8);
    std::vector<std::thread> askers;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes an element of its own in a vector that is already at full size, so no
        // lock is needed. The results are read only after the joins.
        askers.emplace_back([&, i] { seen[i] = &VFM::CKeyCodeMap::getInstance(); });
    }
    for (std::thread& asker : askers) asker.join();
    for (const VFM::CKeyCodeMap* map : seen) EXPECT_EQ(map, seen.front());

    const VFM::CKeyCodeMap& map = VFM::CKeyCodeMap::getInstance();
    EXPECT_EQ(functionsOf(map), (std::vector<std::uint16_t>{32, 32, 33, 40, 50, 60}));
    // The entry for 32 stored first, with key 1, must still come before the one with key 2; an
    // unstable sort could exchange them.
    EXPECT_EQ(map.getEntries()[0]->getKeyCodes(), std::vector<std::uint16_t>{1});
    EXPECT_EQ(map.getEntries()[1]->getKeyCodes(), std::vector<std::uint16_t>{2});
    ASSERT_NE(map.findEntry(33), nullptr);
    EXPECT_EQ(map.findEntry(33)->getVirtualFunctionCode(), 33);
    EXPECT_FALSE(map.findEntry(33)->isActivationOnPressed());
    ASSERT_NE(map.findEntry(50), nullptr);
    EXPECT_EQ(map.findEntry(50)->getKeyCodes(), (std::vector<std::uint16_t>{3, 4}));
    // The codes probe the edges of the search: 0 and 31 lie before the first entry, 34 in the gap
    // between 33 and 40, 61 just after the last entry, and 65535 is the largest 16-bit code.
    for (std::uint16_t absent : {0, 31, 34, 61, 65535}) EXPECT_EQ(map.findEntry(absent), nullptr) << absent;
    EXPECT_TRUE(map.hasKeyCode(32, 1));
    // Key 2 is only in the second entry for 32, so the lookup must go on past the first entry with
    // that code.
    EXPECT_TRUE(map.hasKeyCode(32, 2));
    EXPECT_FALSE(map.hasKeyCode(32, 7));
    // Function 60 has an entry with an empty key list, so not even key 0 may be found for it.
    EXPECT_FALSE(map.hasKeyCode(60, 0));

    // A new map after the old one is gone.
    VFM::CKeyCodeMap::destroyInstance();
    // Destroying a second time, with no instance left, must do no harm. The next getInstance()
    // then has to build the map from the file again, with all six entries.
    VFM::CKeyCodeMap::destroyInstance();
    EXPECT_EQ(functionsOf(VFM::CKeyCodeMap::getInstance()).size(), 6u);
}

TEST_F(VirtualFunctionTest, AMapWithAnElementOfAnotherClassIsNotLoaded)
{
    // The unknown element stands second, after a valid entry for 32. The whole map must be given
    // up, not just the stranger, so 32 cannot be found afterwards either.
    MapEntry stranger{33, {1}, false};
    stranger.className = "SomethingElse";
    testing_support::writeFile(root / "CKeyCodeMap1.xml", keyCodeMap({{32, {1}}, stranger}));
    start(false);
    EXPECT_TRUE(VFM::CKeyCodeMap::getInstance().getEntries().empty());
    EXPECT_TRUE(hasLine("VFM", "VFM::CKeyCodeMap: unknown element class 'SomethingElse'"));
    EXPECT_EQ(VFM::CKeyCodeMap::getInstance().findEntry(32), nullptr);
}

TEST_F(VirtualFunctionTest, TheDisplaysStartStopButtonActsAsTheKeyForAnObserver)
{
    // Both functions sit on key 8: 32 acts when it goes down, 33 when it comes up. Together they
    // form the pair that the observer is registered for.
    startWith({{32, {8}, true}, {33, {8}, false}});
    Observer& observer = makeOn<Observer>(own, &journal);
    onOwner([&](VFM::CKeyCodeHandler& h) { EXPECT_TRUE(h.addStateObserver(32, 33, &observer)); });
    function(32);
    // The second 32 finds the state already entered, so the observer is told once. Two presses and
    // one release give just "entered 32" and "left 33".
    function(32);
    function(33);
    EXPECT_EQ(journal.take(), (Entries{"entered 32", "left 33"}));
    // The virtual press leaves the key input's key states alone.
    EXPECT_FALSE(KICI::CMsgKICKeyStateChanged::getKeyState(8));
    // The hardware key does the same.
    key(8, true);
    key(8, false);
    EXPECT_EQ(journal.take(), (Entries{"entered 32", "left 33"}));

    // Removed, it hears nothing; added again, it works again.
    onOwner([&](VFM::CKeyCodeHandler& h) { EXPECT_TRUE(h.removeStateObserver(32, 33, &observer)); });
    // The pair was removed one line earlier, so a second removal finds nothing and reports false.
    onOwner([&](VFM::CKeyCodeHandler& h) { EXPECT_FALSE(h.removeStateObserver(32, 33, &observer)); });
    function(32);
    EXPECT_EQ(journal.take(), Entries{});
    onOwner([&](VFM::CKeyCodeHandler& h) { h.addStateObserver(32, 33, &observer); });
    function(32);
    function(33);
    EXPECT_EQ(journal.take(), (Entries{"entered 32", "left 33"}));
}

TEST_F(VirtualFunctionTest, FunctionMessagesWithoutOneKeyChangeNothing)
{
    // Function 50 needs keys 3 and 4 together, so a function message cannot stand for a single
    // key, while 32 has exactly one key.
    startWith({{32, {8}}, {50, {3, 4}}});
    NamedCB& chord = callback("chord");
    onOwner([&](VFM::CKeyCodeHandler& h) { h.registerVirtualFunctionCB(50, &chord); });
    function(50);
    function(77);
    function(-1);
    function(65568);  // would be 32 in 16 bits
    EXPECT_EQ(journal.take(), Entries{});
    EXPECT_EQ(countLines("VFM", "Only one Keycode have to exist for the VF_*"), 1);
    // The three are 77, -1 and 65568. If the code were cut to 16 bits before the lookup, 65568
    // would become 65568 - 65536 = 32, find the entry, and leave only two lines here.
    EXPECT_EQ(countLines("VFM", "no KeyCode Map entry for this functionId. For using CMsgVFMVirtualFunction"), 3);
    // A function without map entry registers nothing.
    NamedCB& lost = callback("lost");
    onOwner([&](VFM::CKeyCodeHandler& h) {
        h.registerVirtualFunctionCB(77, &lost);
        // The index stays 0 because there is no entry to attach to, and unregistering such a
        // callback afterwards must be accepted.
        EXPECT_EQ(lost.getDelegatorIndex(), 0);
        h.unregisterVirtualFunctionCB(&lost);
    });
}

TEST_F(VirtualFunctionTest, OnlyTheCallbackRegisteredLastIsCalled)
{
    startWith({{32, {8}}});
    NamedCB& first = callback("first");
    NamedCB& second = callback("second");
    onOwner([&](VFM::CKeyCodeHandler& h) {
        h.registerVirtualFunctionCB(32, &first);
        // Registrations for one function stack up: the second covers the first without replacing
        // it, and the first is called again once the second is gone.
        h.registerVirtualFunctionCB(32, &second);
    });
    function(32);
    EXPECT_EQ(journal.take(), Entries{"second"});
    onOwner([&](VFM::CKeyCodeHandler& h) { h.unregisterVirtualFunctionCB(&second); });
    function(32);
    EXPECT_EQ(journal.take(), Entries{"first"});
    onOwner([&](VFM::CKeyCodeHandler& h) {
        h.registerVirtualFunctionCB(32, &second);
        // This time the covered callback is removed from below. The one on top must stay in force.
        h.unregisterVirtualFunctionCB(&first);
    });
    function(32);
    EXPECT_EQ(journal.take(), Entries{"second"});
    // Without callbacks the key is not listened to, and nothing fires.
    onOwner([&](VFM::CKeyCodeHandler& h) { h.unregisterVirtualFunctionCB(&second); });
    key(8, true);
    key(8, false);
    EXPECT_EQ(journal.take(), Entries{});
}

TEST_F(VirtualFunctionTest, AChordFiresWhenItsLastKeyGoesDownWhileTheOthersAreHeld)
{
    startWith({{50, {3, 4}}});
    NamedCB& chord = callback("chord");
    onOwner([&](VFM::CKeyCodeHandler& h) { h.registerVirtualFunctionCB(50, &chord); });
    key(3, true);
    EXPECT_EQ(journal.take(), Entries{});
    key(4, true);
    EXPECT_EQ(journal.take(), Entries{"chord"});
    key(3, false);
    key(4, false);
    key(4, true);
    // Key 3 was released before 4 went down again, so the chord is incomplete. An earlier press of
    // 3 must not be remembered.
    EXPECT_EQ(journal.take(), Entries{});
}

TEST_F(VirtualFunctionTest, AmongFunctionsThatExcludeEachOtherTheLaterOneWinsOnlyWithAHigherPriority)
{
    // A (priority 0), C (priority 1) and B (which excludes C) all on key 5.
    const struct {
        const char* what;
        std::uint16_t priorityOfB;
        std::vector<std::uint16_t> joinOrder;  // functions: 60 A, 61 C, 62 B
        Entries told;
    } cases[] = {
        {"B higher, joined after C", 2, {60, 61, 62}, {"A", "B"}},
        {"B equal, joined after C", 1, {60, 61, 62}, {"A", "C"}},
        {"B higher, joined before C", 2, {60, 62, 61}, {"A", "B", "C"}},
    };
    // Each case on a key of its own (5, 6, 7), its functions shifted by 3 each.
    std::vector<MapEntry> entries;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // With i = 1 the shift is 3 and the key 6, so A, C and B become 63, 64 and 65, and B
        // excludes 64. No case can then disturb the callbacks of another.
        const auto shift = static_cast<std::uint16_t>(3 * i);
        const auto keyOfCase = static_cast<std::uint16_t>(5 + i);
        entries.push_back({static_cast<std::uint16_t>(60 + shift), {keyOfCase}});
        entries.push_back({static_cast<std::uint16_t>(61 + shift), {keyOfCase}, true, 1});
        entries.push_back({static_cast<std::uint16_t>(62 + shift), {keyOfCase}, true, cases[i].priorityOfB,
                           {static_cast<std::uint16_t>(61 + shift)}});
    }
    startWith(entries);
    const std::map<std::uint16_t, std::string> names = {{60, "A"}, {61, "C"}, {62, "B"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto shift = static_cast<std::uint16_t>(3 * i);
        for (std::uint16_t function : c.joinOrder) {
            NamedCB& cb = callback(names.at(function));
            // The order of registration is the order of joining that the case describes, so it
            // must follow joinOrder and not the function codes.
            onOwner([&](VFM::CKeyCodeHandler& h) { h.registerVirtualFunctionCB(function + shift, &cb); });
        }
        key(static_cast<std::uint16_t>(5 + i), true);
        EXPECT_EQ(journal.take(), c.told);
        key(static_cast<std::uint16_t>(5 + i), false);
        // Whatever the release may have caused is dropped, so the next case starts with an empty
        // journal.
        journal.take();
    }
}

TEST_F(VirtualFunctionTest, AStartUpKeyHeldAlreadyIsReportedAtOnceOtherKeysAtTheirNextChange)
{
    startWith({{28, {18}}, {40, {20}}});
    // Both keys go down before any callback is registered, so neither press can reach one by the
    // normal way.
    key(18, true);
    key(20, true);
    NamedCB& calibration = callback("calibration");
    NamedCB& other = callback("other");
    onOwner([&](VFM::CKeyCodeHandler& h) {
        h.registerVirtualFunctionCB(28, &calibration);
        h.registerVirtualFunctionCB(40, &other);
    });
    // The report for the held start-up key may still be queued on the owner's thread when the
    // registration returns.
    own.flush();
    EXPECT_EQ(journal.take(), Entries{"calibration"});
    // Key 20 was down all along, so its function needs a release and a new press before the
    // callback hears of it.
    key(20, false);
    key(20, true);
    EXPECT_EQ(journal.take(), Entries{"other"});
}

TEST_F(VirtualFunctionTest, KeyClicksComeFromTheHandlerWithASinkAtMostOncePer50Ms)
{
    startWith({{32, {8}, true}, {33, {8}, false}});
    Observer& observer = makeOn<Observer>(own, &journal);
    Speaker& speaker = makeOn<Speaker>(own, &journal);
    onOwner([&](VFM::CKeyCodeHandler& h) {
        h.addStateObserver(32, 33, &observer);
        h.setAudioFeedback(&speaker);
    });
    key(8, true);
    // key() has flushed once already. The second flush gives work that the handler queued for
    // itself while taking the key, such as the click, its turn before the test goes on.
    own.flush();
    key(8, false);
    own.flush();
    // The release within 50 ms of the press plays nothing.
    EXPECT_EQ(journal.take(), (Entries{"entered 32", "sound 1", "left 33"}));
    // One step is 10 ms, as the 3000 steps for 30 s further down show, so 6 steps make 60 ms and
    // pass the 50 ms limit between clicks.
    step(6);
    own.flush();
    key(8, true);
    own.flush();
    step(6);
    own.flush();
    key(8, false);
    own.flush();
    // The press plays sound 1 and the release sound 0. Both are heard now because 60 ms lie
    // between them.
    EXPECT_EQ(journal.take(), (Entries{"entered 32", "sound 1", "left 33", "sound 0"}));
    // Without a sink nothing plays; the handler's states stay as they were.
    onOwner([](VFM::CKeyCodeHandler& h) { h.resetAudioFeedback(); });
    step(6);
    key(8, true);
    own.flush();
    EXPECT_EQ(journal.take(), Entries{"entered 32"});
    // No audio event may be left in use in the pool once the sink has been taken away.
    EXPECT_EQ(VFM::VFMevAudioFeedback::getPool().getUsedCount(), 0u);
}

TEST_F(VirtualFunctionTest, TheCheckCommandWaitsForTheFunctionOrJudgesTheKeysAtOnce)
{
    startWith({{31, {9}, false}, {32, {8}, true}, {33, {8}, false}});
    const auto check = [](std::int32_t timeoutMs, std::int32_t function) {
        return command_testing::script({command_testing::element(
            "CCmdVFMCheckFunction", "<TimeoutMs>" + std::to_string(timeoutMs) + "</TimeoutMs><FunctionId>" +
                                        std::to_string(function) + "</FunctionId>")});
    };
    // The script runs on the owner's worker, and the client is returned so that the caller can let
    // time pass before asking for the result.
    const auto run = [&](const std::string& text) {
        auto& client = makeOn<command_testing::RecordingClient>(own);
        own.run([&] {
            auto* executer = new CMDI::CCmdExecuter;
            ASSERT_TRUE(executer->loadScriptString(text));
            executer->execute(&client, true);
        });
        return &client;
    };
    const auto outcome = [&](command_testing::RecordingClient* client) {
        EXPECT_TRUE(eventually([&] {
            // Time moves on here one step per try until the client has an answer, so a command
            // still waiting can run into its timeout inside this call.
            step(1);
            return !client->heard().empty();
        }));
        return client->heard();
    };

    // At once, by the key input's last key state: a release function is active while released.
    EXPECT_EQ(outcome(run(check(0, 31))), "S");
    key(9, true);
    EXPECT_EQ(outcome(run(check(0, 31))), "F");
    key(9, false);
    // A virtual press does not count as a pressed key.
    function(32);
    EXPECT_EQ(outcome(run(check(0, 32))), "F");
    // Waiting: a function without entry never fires; a virtual press within the time does.
    auto* unmapped = run(check(500, 77));
    // 45 steps are 450 ms, still short of the 500 ms allowed, so there must be no answer yet. The
    // steps in outcome() then pass the limit and bring the "F".
    step(45);
    own.flush();
    EXPECT_TRUE(unmapped->heard().empty());
    EXPECT_EQ(outcome(unmapped), "F");
    auto* waiting = run(check(500, 32));
    // 200 of the 500 ms are over when the function arrives, so the command is answered by it and
    // not by the timeout.
    step(20);
    own.flush();
    function(32);
    EXPECT_EQ(outcome(waiting), "S");
    // A negative time waits without limit.
    auto* unlimited = run(check(-1, 32));
    step(3000);
    own.flush();
    EXPECT_TRUE(unlimited->heard().empty()) << "still waiting after 30 s";
    function(32);
    EXPECT_EQ(outcome(unlimited), "S");
    function(33);
    // The deletion goes by the calling thread, so it has to run on the owner's worker, where run()
    // created the executers.
    own.run([] { CMDI::CCmdExecuter::deleteAllOnCallingThread(); });
}

TEST_F(VirtualFunctionTest, AHandlerOnTheFrameworkMainThreadIsAFailedCheck)
{
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork, in which the other threads would be missing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the system runs threads
    startWith({{32, {8}}});
    // Without a thread of its own a reactive object runs on the framework main thread.
    VFM::CKeyCodeHandler& unplaced = makeOn<VFM::CKeyCodeHandler>(own, nullptr);
    // The statements run only in the child, so the parent keeps its trace controller and its
    // handler is not started.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            unplaced.startBehavior();
        },
        "Assertion failed!.*CKeyCodeHandler.cpp");
    // The flag holds for the whole process, so it is set back for the tests that follow.
    GTEST_FLAG_SET(death_test_style, "fast");
}

// A start-up key state takes its key's function while the machine starts and gives it back
// when it is de-initialised: the callback registered before it is called again.
TEST_F(VirtualFunctionTest, AStartUpKeyStateLeavesItsFunctionWhenDeinitialised)
{
    startWith({{29, {9}}});
    NamedCB& earlier = callback("earlier");
    onOwner([&](VFM::CKeyCodeHandler& h) { h.registerVirtualFunctionCB(29, &earlier); });
    // The key state gets the same handler that holds "earlier" and registers for 29 after it, so
    // it covers that callback until it leaves.
    auto& keyState = makeOn<MAC::CStartupKeyState>(own, MAC::CStartupKeyState::kServiceKey, handler, own.thread);
    testing_support::StepOutcome started;
    own.run([&] { keyState.initialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&started))); });
    EXPECT_EQ(started.failed, 0);
    function(29);
    EXPECT_EQ(journal.take(), Entries{}) << "the key state has the function";
    // The virtual press went to the key state instead, which shows that it took over the function
    // and not merely that the old callback fell silent.
    own.run([&] { EXPECT_TRUE(keyState.isIn(MAC::CStartupKeyState::Pressed)); });
    testing_support::StepOutcome ended;
    own.run([&] { keyState.deinitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&ended))); });
    own.flush();
    // The end may be confirmed later than the call returns. Before that the key state could still
    // have the function, so the test waits for it.
    ASSERT_TRUE(eventually([&] { return ended.done == 1; }));
    function(29);
    EXPECT_EQ(journal.take(), Entries{"earlier"});
}

// The key under the display (800, the simulator's round key) runs function 46, and 41 beside it.
TEST_F(VirtualFunctionTest, TheShippedMapGivesTheKeyUnderTheDisplayFunction46)
{
    // The file must not exist in root yet, since copy_file without options refuses to overwrite.
    // It also has to be there before the map is first asked for.
    std::filesystem::copy_file(std::filesystem::path(QEL_SOURCE_DIR) / "data" / "CKeyCodeMap1.xml", root / "CKeyCodeMap1.xml");
    start(false);
    std::vector<std::uint16_t> functions;
    for (const VFM::CKeyCodeMapEntry* entry : VFM::CKeyCodeMap::getInstance().getEntries()) {
        const std::vector<std::uint16_t>& keys = entry->getKeyCodes();
        // An entry counts if 800 is anywhere among its keys, chords included. The map is sorted by
        // function, so the result comes out ascending and can be compared directly.
        if (std::find(keys.begin(), keys.end(), 800) != keys.end()) functions.push_back(entry->getVirtualFunctionCode());
    }
    // 46 goes between sewing and setup; 41, the one function a locked machine still takes, leaves
    // the lock.
    EXPECT_EQ(functions, (std::vector<std::uint16_t>{41, 46}));
}
