// The combined design's tests with files in the fixture's temporary data root, and a log of the
// parameter change requests the combination sends.
#pragma once

#include "CombinedDesignTesting.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/FileAccessTesting.h"
#include "ui/UICUtil/ParameterUITesting.h"

namespace combined_testing {

class CombinedDesignFilesTest : public CombinedDesignTest {
protected:
    void SetUp() override
    {
        CombinedDesignTest::SetUp();
        requests = &makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{366, 495});
    }
    std::filesystem::path file(const std::string& name) const { return root / name; }
    std::string bytesOf(const std::string& name) const { return testing_support::readFile(file(name)); }
    void writeBytes(const std::string& name, const std::string& bytes) const { testing_support::writeFile(file(name), bytes); }
    std::vector<std::string> filesInRoot() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every coordinate of the combination as "x,y" in order; a value beyond the 32-bit range (from
    // damaged data) as "?".
    std::vector<std::string> coordinates()
    {
        auto whole = [](float v) { return std::fabs(v) < 2.0e9F ? std::to_string(static_cast<int>(v)) : std::string("?"); };
        std::vector<std::string> all;
        on([&] {
            for (const testing_support::MemoryCoord* c : engine->designs.coordinates()) all.push_back(whole(c->x) + "," + whole(c->y));
        });
        return all;
    }
    std::vector<std::string> changeRequests()
    {
        ui.flush();
        return requests->take();
    }

    param_ui_testing::RequestLog* requests = nullptr;
};

}  // namespace combined_testing
