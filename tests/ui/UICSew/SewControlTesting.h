// Helpers of the sewing control's tests: the system with the application bus on the stepped
// tick, the device manager with memory devices of the stitch categories (on a thread of their
// own), a spy on the bus messages the control posts and on its CMsgSWCLoadNewCombination, a
// message-box factory with set answers, and a sewing control made, connected, initialised and
// started on the UI worker.
#pragma once

#include "messaging/BusTesting.h"
#include "ui/UICUtil/CatalogTesting.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/SWCI/SewingPatternMessages.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/CSewCombinationStitches.h"
#include "messaging/MSBI/SewMessages.h"
#include "persistence/FSAI/IReader.h"
#include "parameters/PARI/CRwParamSet.h"
#include "persistence/FSAI/IWriter.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewControlModels.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace sew_control_testing {

using catalog_testing::addEntry;
using catalog_testing::addFolder;
using catalog_testing::boolProperty;
using catalog_testing::MemoryDevice;
using catalog_testing::property;
using catalog_testing::textProperty;
using testing_support::eventually;
using UICSew::CUICSewControl;

// Reading uses up the reader, so a second call on the same one gets nothing more. A null reader
// gives an empty text, which leaves a note such as "24 " without a name.
inline std::string readAll(FSAI::IReader* reader)
{
    std::string text;
    if (reader == nullptr) return text;
    char buffer[256];
    while (reader->isGood()) {
        const std::int32_t n = reader->read(buffer, sizeof buffer);
        // A read that returns nothing or an error ends the loop even if the reader still calls
        // itself good, so a test cannot hang here.
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

// An entry's content is the text "stitches of <name>".
class NameReader : public SDDI::CDeviceCatalogReader {
public:
    explicit NameReader(std::string name) : m_name(std::move(name)) {}
    bool read(SERI::ISerializable& target) override
    {
        // Only the control's own content type can be filled. Any other target makes the read fail
        // instead of leaving it half set.
        auto* bytes = dynamic_cast<UICSew::CSewEntryBytes*>(&target);
        if (bytes == nullptr) return false;
        *bytes = UICSew::CSewEntryBytes("stitches of " + m_name);
        return true;
    }

private:
    std::string m_name;
};

// A memory device whose entries can be read.
class StitchDevice : public MemoryDevice {
public:
    using MemoryDevice::MemoryDevice;

protected:
    // The content is derived from the name, so a test can tell from a posted message which entry
    // was loaded: "straight" arrives at the spy as "24 stitches of straight".
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> makeReader(const PCC::CCatalogEntry& entry) override
    {
        return MMU::CRcPtr<SDDI::CDeviceCatalogReader>(new NameReader(entry.getName()));
    }
};

// Notes the control's bus messages as "<kind> <fields>", on the bus thread; keeps the writers.
class BusSpy : public MSBI::CMsgHandler {
public:
    BusSpy()
    {
        // The spy notes only the kinds accepted here. A further message needs its kind in this
        // list as well as a handler below.
        for (std::int32_t kind : {MSBI::kMsgSewLoadNewCombination, MSBI::kMsgSewLoadAndInsertCombination,
                                  MSBI::kMsgSewLoadCombinationAndReplacePattern, MSBI::kMsgSewRemovePatternFromCombination,
                                  MSBI::kMsgSewSaveCombination, MSBI::kMsgSewRewindToStart, MSBI::kMsgSewSaveStitchSettings,
                                  MSBI::kMsgSewResetStitchSettings, MSBI::kMsgUIMessageBox}) {
            setAccepting(kind, true);
        }
    }
    // Unsubscribing comes first, while the mutex and the lists still exist, because messages
    // arrive on the bus thread.
    ~BusSpy() override { unsubscribe(); }
    std::string getName() const override { return "BusSpy"; }
    void onMsgSewLoadNewCombination(const MSBI::CMsgSewLoadNewCombination& m) override
    {
        add("24 " + readAll(m.getStream().get()));
    }
    void onMsgSewLoadAndInsertCombination(const MSBI::CMsgSewLoadAndInsertCombination& m) override
    {
        add("25 " + std::to_string(m.getInsertAfter()) + " " + readAll(m.getStream().get()));
    }
    void onMsgSewLoadCombinationAndReplacePattern(const MSBI::CMsgSewLoadCombinationAndReplacePattern& m) override
    {
        add("26 " + std::to_string(m.getReplaceIndex()) + " " + readAll(m.getStream().get()));
    }
    void onMsgSewRemovePatternFromCombination(const MSBI::CMsgSewRemovePatternFromCombination& m) override
    {
        add("28 " + std::to_string(m.getPatternIndex()));
    }
    void onMsgSewSaveCombination(const MSBI::CMsgSewSaveCombination& m) override
    {
        {
            // The writer is stored before "29" is noted, so a test that has seen "29" can take it
            // from the list. The lock ends before add(), which locks the same mutex and would
            // otherwise block itself.
            std::lock_guard lock(m_mutex);
            writers.push_back(m.getWriter());
        }
        add("29");
    }
    void onMsgSewRewindToStart(const MSBI::CMsgSewRewindToStart&) override { add("30"); }
    void onMsgSewSaveStitchSettings(const MSBI::CMsgSewSaveStitchSettings&) override { add("31"); }
    void onMsgSewResetStitchSettings(const MSBI::CMsgSewResetStitchSettings& m) override
    {
        add("32 " + std::to_string(m.getLayer()) + " " + std::to_string(m.getSecondValue()));
    }
    void onMsgUIMessageBox(const MSBI::CMsgUIMessageBox& m) override { add("36 " + m.getText() + " | " + m.getCaption()); }

    std::vector<std::string> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    // Only the notes are dropped. The writers stay, so tests count them over several saves.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_seen.clear();
    }
    std::vector<MSBI::CWriterPtr> writers;

private:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(std::move(entry));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// The machine's side of CMsgSWCLoadNewCombination: what the readers held.
class LoadReceiver : public SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationReceiver {
public:
    LoadReceiver() { setDirectDelivery(true); }
    void receive(const SWCI::CMsgSWCLoadNewCombination& message) override
    {
        std::lock_guard lock(m_mutex);
        // The reader is emptied on receipt and only its text is kept, so loads() can be asked
        // repeatedly.
        m_loads.push_back(readAll(message.getReader().get()));
    }
    std::vector<std::string> loads()
    {
        std::lock_guard lock(m_mutex);
        return m_loads;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_loads;
};

// Answers boxes with the queued answers (0 once they run out) and notes "<kind> <text>" with
// " +picture" when the box shows a thumbnail.
class BoxFactory : public UICUtil::IUIWinMsgBox::IFactory {
public:
    // Each box uses up one answer from the front. With the answers {1, 0} the save dialog test
    // declines the first question and confirms the second; a test that sets none gets 0 for each
    // box.
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        std::lock_guard lock(m_mutex);
        boxes.push_back(std::to_string(kind) + " " + (text != nullptr ? text : "") + (parameter != nullptr ? " +picture" : ""));
        if (answers.empty()) return 0;
        const std::int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> taken()
    {
        std::lock_guard lock(m_mutex);
        return boxes;
    }
    std::deque<std::int32_t> answers;
    std::vector<std::string> boxes;

private:
    std::mutex m_mutex;
};

// Counts the load notices of the control.
class LoadObserver : public CUICSewControl::ISewControlCB {
public:
    // The list has no lock, so tests read it through value(). A load without a node is noted as
    // "-" and still counts.
    void onPatternLoaded(const UICSew::CConstNodePtr& node) override { loaded.push_back(node.isNull() ? "-" : node->getName()); }
    std::vector<std::string> loaded;
};

// A test fills the devices first, then calls startControl(), and from there on touches the control
// only on the UI worker. The devices answer on a thread of their own, so results are awaited with
// eventually() and not expected at once.
class SewControlTest : public bus_testing::BusTest {
protected:
    static constexpr const char* kDeviceNames[] = {"KMT",   "Practical",    "Decorative",      "Buttonhole", "Quilt",
                                                   "SewAlphabets", "Personal", "MyCombination", "PatternFamilies", "Utility"};

    void SetUp() override
    {
        BusTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        // The last announced parameters outlive a test, so they are reset before and after it.
        // Otherwise a control could start with values from the test before.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        deviceManager = new SDD::CDeviceMGR;
        SDDI::IDeviceMGR::setInstance(deviceManager);
        deviceThread = startedThread("Devices");
        for (const char* name : kDeviceNames) {
            auto* device = new StitchDevice(name, deviceThread);
            // This is the fixture's own reference. It keeps the device alive through
            // unregisterDevice() until TearDown() releases it.
            device->addRef();
            devices[name] = device;
        }
        ui = worker("UIT");
        spy = std::make_unique<BusSpy>();
        spy->subscribe(5);
        box = new BoxFactory;
        UICUtil::IUIWinMsgBox::IFactory::setInstance(box);
    }
    void TearDown() override
    {
        // The control goes first, as it still uses the devices, the message boxes and the bus that
        // are taken down below.
        if (control != nullptr) endControl();
        for (auto& [name, device] : devices) {
            // The order counts: the manager stops handing the device out, the device ends its
            // work, and only then does the fixture give up its reference.
            deviceManager->unregisterDevice(device);
            device->end();
            device->release();
        }
        devices.clear();
        spy.reset();
        loads.reset();
        UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
        SDDI::IDeviceMGR::deleteInstance();
        CUICSewControl::resetLayout();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        BusTest::TearDown();
    }

    // A name that is not in the map throws, so a mistyped device stops the test instead of adding
    // a null entry.
    MemoryDevice& device(const std::string& name) { return *devices.at(name); }
    void plugAll()
    {
        for (auto& [name, device] : devices) deviceManager->registerDevice(device);
    }

    // Made, connected, initialised and started on the UI worker.
    void startControl()
    {
        plugAll();
        ui.run([&] {
            // The receiver is made before the control and on the same worker, so the control's
            // first load already finds it.
            loads = std::make_unique<LoadReceiver>();
            control = new CUICSewControl(nullptr);
            ASSERT_TRUE(control->create());
            ASSERT_TRUE(control->connect());
            ASSERT_TRUE(control->startOnThread(ui.thread));
            control->initialize({});
        });
        // initialize() only begins the work, so start() has to wait for the state. An ASSERT that
        // failed inside the run above leaves just that lambda, and this wait then ends the method.
        ASSERT_TRUE(eventually([&] { return value([&] { return control->isIn(UICI::IUIReactive::kInitialized); }); }));
        ui.run([&] { control->start(); });
        ASSERT_TRUE(eventually([&] { return value([&] { return control->getInnerState() != CUICSewControl::kNoInnerState; }); }));
        // The folder comes from the device thread after the start. Tests that save or list entries
        // right away rely on Personal being there.
        ASSERT_TRUE(eventually([&] {
            return value([&] { return control->getCatalogPersonal()->getRootFolder().isNull() == false; });
        }));
    }
    // Each phase is a run of its own, so the control can handle what deinitialising sets off
    // before it is terminated. The pointer is dropped and not deleted here, and its null tells
    // TearDown() that nothing is left to end.
    void endControl()
    {
        ui.run([&] { control->deinitialize({}); });
        eventually([&] { return value([&] { return control->isIn(UICI::IUIReactive::kUninitialized); }); });
        ui.run([&] { control->terminate(); });
        for (int i = 0; i < 6; ++i) ui.flush();
        control = nullptr;
    }
    template <class Code>
    auto value(Code code) -> decltype(code())
    {
        // The result is made on the test thread and filled on the worker, so its type needs a
        // default constructor. A call that returns nothing goes through ui.run() instead.
        decltype(code()) result{};
        ui.run([&] { result = code(); });
        return result;
    }
    // Announces the parameter from the UI worker and lets the worker take it.
    void announce(std::int32_t id, PARI::CVariant* defaultValue)
    {
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, defaultValue));
        ui.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        ui.flush();
        ui.flush();
    }
    // This plays the machine starting or ending a sewing run. The two flushes let the worker take
    // the message, so tests check the locked lists right after the call.
    void sendUSSSet(bool activate)
    {
        ui.run([&] { USSI::CMsgUSSSet::CMsgUSSSetSender().send(activate); });
        ui.flush();
        ui.flush();
    }
    // Waits until the bus spy holds the entries.
    ::testing::AssertionResult busSaw(const std::vector<std::string>& expected)
    {
        // The whole record has to match in number and order, so one extra message fails the wait.
        // Tests therefore clear the spy before the step they look at.
        if (eventually([&] { return spy->seen() == expected; })) return ::testing::AssertionSuccess();
        std::string seen;
        for (const std::string& s : spy->seen()) seen += "[" + s + "] ";
        return ::testing::AssertionFailure() << "the bus saw " << seen;
    }
    // A stand-in answer of the machine: the combination holds the patterns.
    void combinationOf(int patterns, std::int32_t current = -2)
    {
        ui.run([&] {
            MMU::CRcPtr<MSBI::CSewCombinationStitches> stitches(new MSBI::CSewCombinationStitches(0, 0));
            for (int i = 0; i < patterns; ++i) {
                MMU::CRcPtr<MSBI::CSewSegmentStitches> segment(new MSBI::CSewSegmentStitches(0, 1));
                segment->addStitch(MSBI::CSewStitch{0, 1, 0, 1000, 0, 1000});
                MMU::CRcPtr<MSBI::CSewPatternStitches> pattern(new MSBI::CSewPatternStitches(std::uint16_t(i), 1));
                pattern->setParamSet(std::make_shared<PARI::CRwParamSet>());
                pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(segment.get()));
                stitches->addPattern(MMU::CRcPtrConst<MSBI::CSewPatternStitches>(pattern.get()));
            }
            control->getCombinationSnapshot()->updateStitchData(MMU::CRcPtrConst<MSBI::CSewCombinationStitches>(stitches.get()), true);
            // The default of -2 leaves the current pattern as it is. -1 and above are set, so
            // combinationOf(1, 0) gives one pattern and makes index 0 the current one.
            if (current > -2) control->getCombinationSnapshot()->setValue(float(current));
        });
    }
    // The catalog shows the entry of the name: the user touches it.
    void touch(CUICSewControl::Catalog* catalog, const std::string& name)
    {
        ASSERT_TRUE(eventually([&] { return value([&] { return catalog->indexOfName(name.c_str()); }) >= 0; })) << name;
        // The index is looked up again in the same run that sets it, because the list may have
        // moved since the wait ended.
        ui.run([&] { catalog->setValue(float(catalog->indexOfName(name.c_str()))); });
    }
    CUICSewControl::EInnerState state()
    {
        return value([&] { return control->getInnerState(); });
    }
    bool inState(CUICSewControl::EInnerState wanted)
    {
        return eventually([&] { return state() == wanted; });
    }

    SDD::CDeviceMGR* deviceManager = nullptr;
    OXF::OMThread* deviceThread = nullptr;
    std::map<std::string, MemoryDevice*> devices;
    messaging_testing::Worker ui{};
    std::unique_ptr<BusSpy> spy;
    std::unique_ptr<LoadReceiver> loads;
    // The factory registry holds the object and TearDown() deletes it there, so this pointer is
    // only for setting answers and reading the boxes shown.
    BoxFactory* box = nullptr;
    CUICSewControl* control = nullptr;
};

}  // namespace sew_control_testing
