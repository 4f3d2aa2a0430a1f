// The emulated machine in the running program: qel --headless on the shipped data registers
// the namespace's points before the system manager runs, and an item that a PC tool changes
// through the message gateway is taken by the network, which reports the item's new value.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "messaging/MGC/CMessageGateway.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

using namespace spd_testing;
namespace fs = std::filesystem;

constexpr std::uint8_t gatewayId = MGC::CMessageGateway::protocolId;

// The points of the shipped namespace file.
int shippedPointCount()
{
    std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/ExpressionNamespace1.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto occurrences = [&text](const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    return occurrences("<Key>PointId</Key>") + occurrences("v=\"MachinePositionInputPoint\"");
}

TEST(QelEmulatorTest, AToolChangesAnItemOfTheHeadlessProgramsEmulatedMachine)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));

    testing_support::QelProcess qel(
        {"--headless", "--data", folder.root.string(), "--registry", registryFile.string(), "--trace", "PFE=4,CMsgPFEItemValueChanged=4"}, {});
    // Every point is there before the system manager starts the application.
    ASSERT_TRUE(qel.waitForOutput("+++++++ Starting Application +++++++", std::chrono::seconds(20))) << qel.output() << qel.errors();
    const std::string start = qel.output();
    const std::size_t loaded = start.find("V:\\PFE\\ExpressionNamespace1.xml: ");
    ASSERT_NE(loaded, std::string::npos) << start;
    // As many as the file names: its point ids and the machine position, which has its own.
    const std::size_t count = start.find(" expressions loaded, ", loaded);
    ASSERT_NE(count, std::string::npos) << start;
    EXPECT_EQ(std::stoi(start.substr(count + std::strlen(" expressions loaded, "))), shippedPointCount()) << start;
    EXPECT_LT(loaded, start.find("Starting Application"));
    EXPECT_EQ(start.find("/Error/"), std::string::npos) << start;

    SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(20))) << qel.output() << qel.errors();
    ASSERT_TRUE(tool.awaitAnnounced({gatewayId})) << qel.output();
    // The item's input side answers once the items have announced themselves.
    std::string reply;
    for (int attempt = 0; attempt < 100 && reply.rfind(" 1") != reply.size() - 2; ++attempt) {
        ASSERT_TRUE(tool.sendMessage(gatewayId, "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"Handwheel\"</itemId>"
                                                "<value>0.25</value></CMsgPFEChangeItemValue>"));
        reply = tool.readMessageOf(gatewayId, std::chrono::seconds(10)).value_or("-");
        ASSERT_EQ(reply.rfind("OK ", 0), 0u) << reply;
        if (reply.rfind(" 1") != reply.size() - 2) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(reply.rfind(" 1"), reply.size() - 2) << reply;
    EXPECT_TRUE(qel.waitForOutput("item 'Handwheel' set to 0.25"));
    // The output item of the id reports the value the network took (to nobody here: only
    // viewers that observe the id get it).
    EXPECT_TRUE(qel.waitForOutput("PFE::CRoundOutputItem: CMsgPFEItemValueChanged 0 itemId=\"Handwheel\" value=2.5000000000000000e-01"))
        << qel.output();

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
}

}  // namespace
