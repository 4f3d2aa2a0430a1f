// Fixture of the storage-device tests: the framework, a temporary data root with the file
// access on it, the device manager installed with the folder devices and the persistence
// devices, a trace collector; asking a device and waiting for its answer; properties; and an
// observer that records the folders it is told of.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/FrameworkTesting.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PLA/CPersistenceDevice.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDDI/CDeviceAnswer.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "persistence/SDDWin32/CWin32FsDevice.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"

namespace device_testing {

using Kind = SDDI::CDeviceAnswer::EKind;
using FolderPtr = MMU::CRcPtr<PCC::CCatalogFolder>;
using EntryPtr = MMU::CRcPtr<PCC::CCatalogEntry>;
using PropertiesPtr = MMU::CRcPtr<SDDI::CEntryProperties>;

// Content of an entry: a title and stitch values.
class CTestProgram : public SERI::IComplexType {
public:
    const char* getName() const override { return "TestProgram"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Title", title);
        SERI::stream(c, "Stitches", stitches);
    }
    std::uint16_t getObjectId() const override { return id; }
    void setObjectId(std::uint16_t value) override { id = value; }
    std::int32_t getVersion() const override { return version; }
    void setVersion(std::int32_t value) override { version = value; }

    std::uint16_t id = 0;
    std::int32_t version = 0;
    std::string title;
    std::vector<std::int32_t> stitches;
};

// A copy of one answer of a device.
struct Answer {
    Kind kind = Kind::None;
    EntryPtr entry;
    std::string name;
    FolderPtr folder;
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> reader;
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> writer;
};

// Runs the request with a new answer and waits for it.
inline Answer ask(const std::function<void(SDDI::ILogicDeviceClientCB*)>& request)
{
    // The answer object is made with new and passed on as a raw pointer. It is not deleted here:
    // done() is the last call made on it, and nothing may touch it afterwards.
    auto* waiting = new SDDI::CDeviceAnswer;
    request(waiting);
    Answer answer;
    // A device that stays silent for ten seconds fails the test but does not stop it, so the lines
    // below still copy whatever the answer holds by then.
    EXPECT_TRUE(waiting->await(std::chrono::seconds(10))) << "the device did not answer";
    // Everything a test may want is copied out before done(), because the waiting object is out of
    // reach after that call.
    answer = {waiting->getKind(), waiting->getEntry(), waiting->getEntryName(), waiting->getFolder(),
              waiting->getReader(), waiting->getWriter()};
    waiting->done();
    return answer;
}

inline MMU::CRcPtr<PARI::CParameter> property(std::int32_t id, PARI::CVariant* value)
{
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value));
}

// Returns a newly made variant as a raw pointer, the form property() takes for its value.
inline PARI::CVariant* bytesValue(const std::string& bytes)
{
    BTI::CByteArray array(static_cast<std::uint16_t>(bytes.size()));
    // The step through unsigned char keeps bytes from 0x80 up positive where char is signed:
    // '\xFF' goes in as 255, not as -1.
    for (std::size_t i = 0; i < bytes.size(); ++i) array.getData()[i] = static_cast<unsigned char>(bytes[i]);
    return new PARI::CVariant(array);
}

inline PropertiesPtr properties(std::initializer_list<MMU::CRcPtr<PARI::CParameter>> parameters)
{
    PropertiesPtr set(new SDDI::CEntryProperties);
    for (const auto& parameter : parameters) set->add(parameter);
    return set;
}

// The value of a node's property as text ("" when absent or empty).
template <class NodePtr>
std::string valueOf(const NodePtr& node, std::int32_t id)
{
    const MMU::CRcPtr<PARI::CParameter> found = node->getProperty(id);
    // A node without the property gives a null pointer, which is tested before getValue() is
    // called on it.
    const PARI::CVariant* value = found.isNull() ? nullptr : found->getValue(PARI::CParameter::Temp, true);
    // A property holding an empty string also ends as "", so a test that must tell absent from
    // empty has to ask getProperty() itself.
    if (value == nullptr || value->isEmpty()) return "";
    if (value->isString()) return value->getString();
    if (value->isByteArray()) {
        const BTI::CByteArray& bytes = value->getByteArray();
        // The size is passed along because the bytes may contain zeros: 65, 0, 66 gives a string
        // of three characters, where a plain C string would end after the first.
        return std::string(reinterpret_cast<const char*>(bytes.getConstData()), bytes.getSize());
    }
    // What is neither a string nor a byte array is read as a number and given in decimal, so 12
    // becomes "12".
    return std::to_string(value->getLong());
}

// The names of a folder's children in catalogue order (folders end in "/").
template <class FolderPointer>
std::vector<std::string> childNames(const FolderPointer& folder, std::int32_t sortBy = -1, bool ascending = true)
{
    std::vector<std::string> names;
    // The position lives in the iterator, not in the folder: hasNext() and nextChild() both take
    // it. A folder "Logs" and an entry "a.bin" come out as "Logs/" and "a.bin".
    PCC::CCatalogFolder::CIterator it = folder->getIterator(sortBy, ascending);
    while (folder->hasNext(it)) {
        const PCC::CCatalogFolder::CNodePtr child = folder->nextChild(it);
        names.push_back(child->getName() + (child->isFolder() ? "/" : ""));
    }
    return names;
}

// Records the folders it is told of, with the thread.
class Observer : public SDDI::ILogicDeviceClientCB {
public:
    void logicDeviceCatalogChanged(const FolderPtr& folder) override
    {
        // The call may come from a device's thread while the test reads the lists. Name and thread
        // are added under one lock, so the same index in both lists belongs to the same call.
        std::lock_guard lock(m_lock);
        m_folders.push_back(folder->getName());
        m_threads.push_back(OXF::getOSFactory()->getCurrentThreadId());
    }
    // The remaining callbacks are left empty, so answers and errors sent to this observer leave no
    // record.
    void logicDeviceError() override {}
    void logicDeviceReceiveEntryName(const std::string&) override {}
    void logicDeviceReceiveFolder(const FolderPtr&) override {}
    void logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>&) override {}
    void logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>&) override {}
    void logicDeviceSuccess() override {}

    // Hands out a copy made under the lock, so the test can walk through it while further calls
    // arrive. A call between folders() and threads() can make the second list longer than the
    // first.
    std::vector<std::string> folders()
    {
        std::lock_guard lock(m_lock);
        return m_folders;
    }
    std::vector<OXF::OMOSThreadId> threads()
    {
        std::lock_guard lock(m_lock);
        return m_threads;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_folders;
    std::vector<OXF::OMOSThreadId> m_threads;
};

// Installs the process-wide services for one test and removes them after it. The devices are not
// made by SetUp: a test calls createDevices() itself and can put files under root before that.
class DeviceTest : public framework_testing::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        TCSI::setTraceController(&lines);
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(m_folder.root));
        SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR);
    }
    void TearDown() override
    {
        // TearDown undoes SetUp in reverse, so the devices go while the device manager and the
        // file access are still installed. This runs whether or not the test called
        // createDevices().
        destroyDevices();
        SDDI::IDeviceMGR::deleteInstance();
        FSAI::IAbstractFactory::deleteInstance();
        // The collector is a member of this fixture and dies with it, so it must not stay
        // registered as the trace controller.
        TCSI::setTraceController(nullptr);
        FrameworkTest::TearDown();
    }

    void createDevices()
    {
        SDDWin32::CWin32FsDevice::createDevices();
        PLA::CPersistenceDevice::createDevices();
    }
    void destroyDevices()
    {
        // The persistence devices were created last and go first.
        PLA::CPersistenceDevice::destroyDevices();
        SDDWin32::CWin32FsDevice::destroyDevices();
    }
    // The registered device of the name (held by the caller), or null.
    MMU::CRcPtr<SDDI::ILogicDevice> device(const std::string& name)
    {
        auto* lookup = new SDDI::CDeviceLookup;
        SDDI::IDeviceMGR::getInstance()->getDeviceByName(name.c_str(), lookup);
        EXPECT_TRUE(lookup->await(std::chrono::seconds(10)));
        // The device is put into a counted pointer before done(), since the lookup is not used
        // after that call.
        MMU::CRcPtr<SDDI::ILogicDevice> found(lookup->getDevice());
        lookup->done();
        return found;
    }
    FolderPtr rootOf(const MMU::CRcPtr<SDDI::ILogicDevice>& device)
    {
        // Any answer other than a folder fails the test, yet the answer's folder is still
        // returned, so callers should expect that it may be null.
        const Answer answer = ask([&](SDDI::ILogicDeviceClientCB* c) { device->openCatalog(c); });
        EXPECT_EQ(answer.kind, Kind::Folder);
        return answer.folder;
    }
    std::vector<std::string> errors(const char* channel)
    {
        std::vector<std::string> found;
        for (const auto& line : lines.lines()) {
            // A trace line carries the hash of its channel's name and not the name, so the name
            // asked for is hashed before comparing. Matches keep the order in which they were
            // traced.
            if (line.level == TCSI::Level::Error && line.channel == TCSI::CTraceChannel::computeHashId(channel)) {
                found.push_back(line.text);
            }
        }
        return found;
    }

    testing_support::TraceLineCollector lines;

private:
    // Must stay above root and base: members are initialised in the order of declaration, and
    // those two references bind to fields of this object.
    testing_support::TemporaryDataRoot m_folder;

protected:
    const std::filesystem::path& root = m_folder.root;
    const std::filesystem::path& base = m_folder.base;
};

}  // namespace device_testing
