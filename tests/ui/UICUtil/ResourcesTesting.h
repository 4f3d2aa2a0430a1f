// Helpers of the resource tests: the UI frame's fixture over a temporary data root with the
// file-access factory, zip archives made with the zip tool, and the UICUtil trace lines.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/IFileContainer.h"
#include "support/FileAccessTesting.h"
#include "support/TemporaryFolder.h"
#include "support/TraceLineCollector.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICUtil/TraceChannel.h"

namespace resources_testing {

using Members = std::map<std::string, std::string>;

class ResourceTest : public uici_testing::UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        std::filesystem::create_directories(root / "PC_CARD" / "AppData");
        FSAI::IAbstractFactory::deleteInstance();
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(root));
        FSAWin32::CZipFileContainer::registerContainerType();
        TCSI::setTraceController(&traces);
    }
    void TearDown() override
    {
        TCSI::setTraceController(nullptr);
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        FSAI::IAbstractFactory::deleteInstance();
        UIFrameTest::TearDown();
    }
    // An archive of the data root (or of another folder) with the members, made anew.
    void zip(const std::string& archive, const Members& members, const std::filesystem::path& folder = {})
    {
        const std::filesystem::path stage = base / ("stage-" + archive);
        std::filesystem::create_directories(stage);
        std::string names;
        for (const auto& [name, bytes] : members) {
            testing_support::writeFile(stage / name, bytes);
            names += " '" + name + "'";
        }
        const std::filesystem::path target = (folder.empty() ? root : folder) / archive;
        std::filesystem::remove(target);
        ASSERT_TRUE(testing_support::runIn(stage, "zip -q '" + target.string() + "'" + names));
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
    }
    std::vector<std::string> lines() { return traces.texts("UICUtil"); }

    testing_support::TemporaryFolder folder{"qel-res"};
    std::filesystem::path base = folder.path();
    std::filesystem::path root = base / "root";
    testing_support::TraceLineCollector traces;
};

inline std::string bytesOf(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace resources_testing
