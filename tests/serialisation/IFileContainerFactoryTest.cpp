/*
 * Checks how the container factory derives a kind from a path, picks the registered creator,
 * splits archive paths and passes on releases. The fixture registers two kinds, one with a creator
 * and one without. The free functions behind them append to one shared call log, which the tests
 * compare with an exact sequence. The echo container serves a member's own name as its bytes, so
 * reading an entry shows which name the factory handed down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/FSAI/CMemoryReader.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "serialisation/SERI/IFileContainer.h"
#include "support/ScopedOSService.h"

namespace {

using SERI::IFileContainer;

// A container whose members are every name; a member's bytes are its name.
class CEchoContainer : public IFileContainer {
public:
    explicit CEchoContainer(bool open) : m_open(open) {}
    void close() override {}
    std::uint32_t getEntrySize(const std::string& name) override { return static_cast<std::uint32_t>(name.size()); }
    MMU::CRcPtr<FSAI::IFileEnumerator> enumerateEntries(const std::string&) override { return {}; }
    MMU::CRcPtr<FSAI::IReader> openEntry(const std::string& name) override
    {
        return MMU::CRcPtr<FSAI::IReader>(new FSAI::CMemoryReader(name));
    }
    bool isOpen() override { return m_open; }

private:
    bool m_open;
};

std::vector<std::string> g_calls;

MMU::CRcPtr<IFileContainer> createEcho(const std::string& path)
{
    g_calls.push_back("create " + path);
    // The path alone decides whether the container reports itself open, so a test gets an unopened
    // one by putting "closed" in the name.
    return MMU::CRcPtr<IFileContainer>(new CEchoContainer(path.find("closed") == std::string::npos));
}

void releaseEcho(const std::string& path)
{
    g_calls.push_back("release echo " + path);
}

void releaseOther(const std::string& path)
{
    g_calls.push_back("release other " + path);
}

std::string contentOf(const MMU::CRcPtr<FSAI::IReader>& reader)
{
    // One read fills at most 64 bytes, so a longer member name would come back cut.
    char buffer[64];
    const std::int32_t n = reader->read(buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(n));
}

class IFileContainerFactoryTest : public ::testing::Test {
protected:
    IFileContainerFactoryTest()
    {
        // The log is global and outlives each fixture, so calls from an earlier test would
        // otherwise show up in this one.
        g_calls.clear();
        factory.registerContainerType("Echo", &createEcho, &releaseEcho);
        factory.registerContainerType("other", nullptr, &releaseOther);
    }

    // Declared before the factory, so it is constructed first and destroyed last.
    ScopedOSService service;
    IFileContainer::CFactory factory;
};

TEST(IFileContainerKindTest, KindIsTheLowerCasedTextAfterTheLastDot)
{
    EXPECT_EQ(IFileContainer::CFactory::kindOf("UI_Graphics.ZIP"), "zip");
    EXPECT_EQ(IFileContainer::CFactory::kindOf("a.b.Echo"), "echo");
    EXPECT_EQ(IFileContainer::CFactory::kindOf("NoDot"), "nodot");
    // Only dots count, not path separators: the last dot sits in the directory name, so the rest
    // of the path becomes the kind.
    EXPECT_EQ(IFileContainer::CFactory::kindOf("V:\\dir.d\\file"), "d\\file");
}

TEST_F(IFileContainerFactoryTest, ContainersComeFromTheCreatorOfTheExtension)
{
    EXPECT_FALSE(factory.getContainer("scripts.ECHO").isNull());
    EXPECT_TRUE(factory.getContainer("scripts.zip").isNull());     // no kind
    EXPECT_TRUE(factory.getContainer("scripts.other").isNull());   // a kind without creator
    EXPECT_TRUE(factory.getContainer("closed.echo").isNull());     // not open
    // The creator did run for closed.echo; its container was dropped afterwards because it was not
    // open.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"create scripts.ECHO", "create closed.echo"}));
}

TEST_F(IFileContainerFactoryTest, ArchivePathsSplitAtTheBar)
{
    // The first bar ends the container path, and further bars vanish from the member: "b|c" is
    // asked for as "bc". Without text on both sides of the bar, or without a known kind before it,
    // there is no reader.
    const struct {
        const char* path;
        const char* member;  // null: no reader
    } cases[] = {
        {"a.echo|b.xml", "b.xml"}, {"a.echo|b|c", "bc"}, {"a.echo||c", "c"}, {"a.echo|", nullptr},
        {"a.echo", nullptr},       {"|b.xml", nullptr},  {"a.zip|b.xml", nullptr},
    };
    for (const auto& c : cases) {
        MMU::CRcPtr<FSAI::IReader> reader = factory.openEntry(c.path);
        if (c.member == nullptr) {
            EXPECT_TRUE(reader.isNull()) << c.path;
        } else {
            ASSERT_FALSE(reader.isNull()) << c.path;
            EXPECT_EQ(contentOf(reader), c.member) << c.path;
        }
    }
}

TEST_F(IFileContainerFactoryTest, ReleaseReachesTheKindOfThePathOrEveryKind)
{
    factory.releaseContainer("x.Echo");
    factory.releaseContainer("x.zip");
    factory.releaseContainer("");
    // x.Echo reaches its own kind only, x.zip reaches nothing, and the last call reaches both
    // kinds, echo first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"release echo x.Echo", "release echo ", "release other "}));
}

TEST_F(IFileContainerFactoryTest, RegisteringAnExtensionTwiceIsAFailedCheck)
{
    // "ECHO" collides with the fixture's "Echo" because kinds are compared in lower case.
    EXPECT_DEATH(factory.registerContainerType("ECHO", &createEcho, &releaseEcho), "");
}

}  // namespace
