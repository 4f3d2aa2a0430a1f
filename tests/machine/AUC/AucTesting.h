// Fixture of the update package's tests: messaging on the stepped tick with worker threads, a
// temporary data root with its memory stick "PC_CARD", the device manager with the folder
// devices and the persistence devices "Personal" and "MyCombination", and the trace lines.
// Helpers fill a device with entries (properties and content), describe a device's tree with
// everything a backup must keep, and record the one report of a task.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "machine/AUC/IAUCTaskResult.h"
#include "messaging/MessagingTesting.h"
#include "persistence/DeviceTesting.h"
#include "persistence/PLA/CPersistenceDevice.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDDI/CDeviceAnswer.h"
#include "persistence/SDDWin32/CWin32FsDevice.h"
#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"

namespace auc_testing {

using namespace std::chrono_literals;
using device_testing::Answer;
using device_testing::ask;
using device_testing::CTestProgram;
using device_testing::property;
using FolderPtr = MMU::CRcPtr<PCC::CCatalogFolder>;
using EntryPtr = MMU::CRcPtr<PCC::CCatalogEntry>;

constexpr std::int32_t kPattern = 18;    // SEW_PATTERN_ID
constexpr std::int32_t kThumbnail = 44;  // QEL_THUMBNAIL
constexpr std::int32_t kObjectId = 45;   // QEL_PERSISTENT_OBJECT_ID
constexpr std::int32_t kReadOnly = 78;   // QEL_CATALOG_IS_READ_ONLY

// The reports a task made, as "ok", "value <v>" or "failed <reason>".
class ReportRecorder : public AUC::IAUCTaskResult {
public:
    void taskFailed(std::int32_t reason) override { add("failed " + std::to_string(reason)); }
    void taskSucceededWithValue(float value) override { add("value " + std::to_string(static_cast<long>(value))); }
    void taskSucceeded() override { add("ok"); }

    // Waits for the count-th report; empty when it did not come.
    std::string await(std::size_t count = 1)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, 20s, [&] { return m_reports.size() >= count; })) return "";
        return m_reports[count - 1];
    }
    std::vector<std::string> reports()
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    // Notifies under the lock: a waiter that sees the report may destroy the recorder at once.
    void add(const std::string& report)
    {
        std::lock_guard lock(m_mutex);
        m_reports.push_back(report);
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_reports;
};

class AucTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        TCSI::setTraceController(&lines);
        MSGI::IMsgChannel::startMessaging();
        std::filesystem::create_directories(root / "PC_CARD");
        SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR);
        SDDWin32::CWin32FsDevice::createDevices();
        PLA::CPersistenceDevice::createDevices();
    }
    void TearDown() override
    {
        PLA::CPersistenceDevice::destroyDevices();
        SDDWin32::CWin32FsDevice::destroyDevices();
        SDDI::IDeviceMGR::deleteInstance();
        MessagingTest::TearDown();
    }

    MMU::CRcPtr<SDDI::ILogicDevice> device(const std::string& name)
    {
        auto* lookup = new SDDI::CDeviceLookup;
        SDDI::IDeviceMGR::getInstance()->getDeviceByName(name.c_str(), lookup);
        EXPECT_TRUE(lookup->await(10s));
        MMU::CRcPtr<SDDI::ILogicDevice> found(lookup->getDevice());
        lookup->done();
        return found;
    }
    FolderPtr rootOf(const std::string& name)
    {
        const MMU::CRcPtr<SDDI::ILogicDevice> found = device(name);
        return ask([&](SDDI::ILogicDeviceClientCB* c) { found->openCatalog(c); }).folder;
    }
    FolderPtr folder(const std::string& deviceName, const FolderPtr& parent, const std::string& name)
    {
        const MMU::CRcPtr<SDDI::ILogicDevice> found = device(deviceName);
        return ask([&](SDDI::ILogicDeviceClientCB* c) { found->createFolder(name, parent.get(), c); }).folder;
    }
    // A new entry with a title property of its own and a program of `stitches` values.
    EntryPtr entry(const std::string& deviceName, const FolderPtr& parent, const std::string& name, int stitches,
                   std::initializer_list<MMU::CRcPtr<PARI::CParameter>> properties = {})
    {
        const MMU::CRcPtr<SDDI::ILogicDevice> found = device(deviceName);
        const Answer made = ask([&](SDDI::ILogicDeviceClientCB* c) {
            found->createEntry(name, device_testing::properties(properties), parent.get(), c);
        });
        EXPECT_EQ(made.kind, device_testing::Kind::Entry);
        const Answer writer = ask([&](SDDI::ILogicDeviceClientCB* c) { found->openWriter(made.entry.get(), c); });
        CTestProgram program;
        program.id = 7;
        program.version = 3;
        program.title = name;
        for (int i = 0; i < stitches; ++i) program.stitches.push_back(i * 31);
        EXPECT_TRUE(writer.writer->write(program));
        return made.entry;
    }
    void remove(const std::string& deviceName, const FolderPtr& parent, const std::string& name)
    {
        const MMU::CRcPtr<SDDI::ILogicDevice> found = device(deviceName);
        ask([&](SDDI::ILogicDeviceClientCB* c) { found->deleteEntry(name, parent.get(), c); });
    }
    // Everything of a device a backup must keep: names, the pattern id, the title and
    // thumbnail properties and the stored program, in catalogue order.
    std::string describe(const std::string& deviceName)
    {
        const MMU::CRcPtr<SDDI::ILogicDevice> found = device(deviceName);
        return describeNode(found, *rootOf(deviceName).get(), "");
    }

    // The standard contents: "Personal" with three entries in its root and one in a
    // subfolder, "MyCombination" with a pattern id and two entries.
    void fillDevices()
    {
        const FolderPtr personal = rootOf("Personal");
        entry("Personal", personal, "1", 5, {property(kThumbnail, device_testing::bytesValue("bmp-thumb"))});
        entry("Personal", personal, "2", 600);
        entry("Personal", personal, "3", 0);
        const FolderPtr sub = folder("Personal", personal, "Sub");
        entry("Personal", sub, "4", 12);
        const FolderPtr combination = rootOf("MyCombination");
        const MMU::CRcPtr<SDDI::ILogicDevice> combinations = device("MyCombination");
        ask([&](SDDI::ILogicDeviceClientCB* c) {
            combinations->changeCatalogFolder(combination.get(),
                                              device_testing::properties({property(kPattern, new PARI::CVariant("42"))}), c);
        });
        entry("MyCombination", combination, "A", 3);
        entry("MyCombination", combination, "B", 4);
    }
    void writeSettingFiles()
    {
        testing_support::writeFile(root / "UserSettings.oba", testing_support::randomBytes(3000, 1));
        testing_support::writeFile(root / "ParamEEPromBackup.bin", testing_support::randomBytes(500, 2));
        testing_support::writeFile(root / "sewhistory.bin", testing_support::randomBytes(70, 3));
    }

    std::vector<std::string> warnings(const char* channel = "AUC") { return levelTexts(channel, TCSI::Level::Warning); }
    std::vector<std::string> errors(const char* channel = "AUC") { return levelTexts(channel, TCSI::Level::Error); }

    testing_support::TraceLineCollector lines;

private:
    std::vector<std::string> levelTexts(const char* channel, std::int32_t level)
    {
        std::vector<std::string> found;
        for (const auto& line : lines.lines()) {
            if (line.level == level && line.channel == TCSI::CTraceChannel::computeHashId(channel)) found.push_back(line.text);
        }
        return found;
    }
    std::string describeNode(const MMU::CRcPtr<SDDI::ILogicDevice>& found, const PCC::CCatalogNode& node,
                             const std::string& indent)
    {
        std::string text = indent + node.getName() + " [" + device_testing::valueOf(&node, kPattern) + "] [" +
                           device_testing::valueOf(&node, kThumbnail) + "] [" + device_testing::valueOf(&node, kReadOnly) +
                           "]";
        if (!node.isFolder()) {
            const Answer reader = ask([&](SDDI::ILogicDeviceClientCB* c) {
                found->openReader(static_cast<const PCC::CCatalogEntry*>(&node), c);
            });
            CTestProgram program;
            if (!reader.reader.isNull() && reader.reader->read(program)) {
                text += " " + program.title + " v" + std::to_string(program.version) + " #" +
                        std::to_string(program.stitches.size());
                for (std::int32_t s : program.stitches) text += "," + std::to_string(s);
            } else {
                text += " (no content)";
            }
            return text + "\n";
        }
        text += "\n";
        const auto& folderNode = static_cast<const PCC::CCatalogFolder&>(node);
        // By name: a restore puts entries back behind the folders that stayed.
        PCC::CCatalogFolder::CIterator it = folderNode.getIterator(PCC::kNodeName);
        while (it.hasNext()) text += describeNode(found, *folderNode.nextChild(it).get(), indent + "  ");
        return text;
    }
};

}  // namespace auc_testing
