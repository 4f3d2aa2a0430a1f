// The running program: a PC tool runs a script in qel --headless on the shipped data. The
// script announces a punch needle, which the condition manager answers with a request for
// threadless stitching, and reads that request and the needle's name back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "commands/CommandTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace command_testing;

TEST(QelRemoteScriptTest, AToolRunsAScriptThatChangesAndReadsParametersOfTheConditionManager)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string()}, {});
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(60))) << qel.output() << qel.errors();

    const std::string command = script({
        set("threadless", 0),
        element("CCmdPARChangeParameterRequestToVariable",
                attribute("ParamName", text("QEL_THREADLESS_STITCHING")) + attribute("Variable", text("threadless"))),
        element("CCmdPARParameterChanged", attribute("ParamName", text("QEL_NEEDLE_NAME")) +
                                               "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE>"
                                               "<VARIANT_VALUE>\"PUNCH\"</VARIANT_VALUE></ParamValue>"
                                               "<ParamMinValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMinValue>"
                                               "<ParamMaxValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMaxValue>"),
        element("CCmdCheckVariable", attribute("TimeoutMs", "5000") + attribute("Name", text("threadless")) + attribute("Value", "1")),
        element("CCmdPARCheckParameterToVariable", attribute("ParamName", text("QEL_NEEDLE_NAME")) +
                                                       "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE>"
                                                       "<VARIANT_VALUE>\"PUNCH\"</VARIANT_VALUE></ParamValue>" +
                                                       attribute("Variable", text("punch"))),
    });
    char length[16];
    std::snprintf(length, sizeof length, "%10d", static_cast<int>(command.size()));
    // The interpreter takes requests once its id is announced and the system has started it.
    for (bool announced = false; !announced;) {
        const std::optional<std::string> ids = tool.readMessageOf(0, std::chrono::seconds(60));
        ASSERT_TRUE(ids.has_value()) << qel.output();
        const std::vector<std::pair<int, int>> records = spd_testing::recordsOf(*ids);
        announced = std::find(records.begin(), records.end(), std::pair<int, int>{1, 2}) != records.end();
    }
    std::optional<std::string> answer;
    for (int attempt = 0; attempt < 6 && !answer; ++attempt) {
        ASSERT_TRUE(tool.sendMessage(2, "<CSI_Command>" + std::string(length) + command + "</CSI_Command>"));
        answer = tool.readMessageOf(2, std::chrono::seconds(10));
    }
    ASSERT_TRUE(answer.has_value()) << qel.output();
    EXPECT_EQ(answer->rfind("<Response_CSI>", 0), 0u);
    EXPECT_NE(answer->find("<Successful>\"onCmdExecuterSuccessful\"</Successful>"), std::string::npos) << *answer;
    EXPECT_NE(answer->find("<Key>\"threadless\"</Key>\r\n    <Value TYPE=\"CVariable\">\r\n"
                           "      <VariableValue>1.0000000000000000e+00 </VariableValue>"),
              std::string::npos)
        << *answer;
    EXPECT_NE(answer->find("<Key>\"punch\"</Key>\r\n    <Value TYPE=\"CVariable\">\r\n"
                           "      <VariableValue>1.0000000000000000e+00 </VariableValue>"),
              std::string::npos)
        << *answer;

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
    EXPECT_EQ(qel.output().find("/Error/"), std::string::npos) << qel.output();
}

}  // namespace
