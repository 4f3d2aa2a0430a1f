// qel --headless on a copy of the shipped data, listening on a free port of its own (set in a
// registry file of its own), with a PC tool's client connected to it: the start of the tests
// that drive the running program over the link. With a display named, qel runs in its window on
// that X display instead.
#pragma once

#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace spd_testing {

struct ShippedQel {
    // Starts qel with the further arguments (on the data copy after the edit, if any) and
    // connects the client; a failure otherwise.
    void start(const std::vector<std::string>& arguments = {},
               const std::function<void(const std::filesystem::path&)>& edit = {})
    {
        ASSERT_NO_FATAL_FAILURE(startUnconnected(arguments, edit));
        ASSERT_NO_FATAL_FAILURE(reconnect());
    }

    // The same without connecting the client (reconnect() connects it later).
    void startUnconnected(const std::vector<std::string>& arguments = {},
                          const std::function<void(const std::filesystem::path&)>& edit = {})
    {
        std::filesystem::copy(QEL_SHIPPED_DATA_DIR, folder.root,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        if (edit) edit(folder.root);
        const std::uint16_t port = freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        launch(arguments);
    }

    // Starts qel again on the same data folder and registry, nothing copied, and connects the
    // client anew; a failure otherwise.
    void restart(const std::vector<std::string>& arguments = {})
    {
        client.close();
        launch(arguments);
        ASSERT_NO_FATAL_FAILURE(reconnect());
    }

    // The client connected anew to the running qel; a failure otherwise.
    void reconnect()
    {
        const std::optional<std::uint32_t> port = host::Registry(registryFile).readValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port");
        ASSERT_TRUE(port.has_value());
        client.close();
        ASSERT_TRUE(client.connectWithin(static_cast<std::uint16_t>(*port), std::chrono::seconds(60))) << qel->output() << qel->errors();
    }

    // The value of an emulator expression as the emulator stores it (on its own thread, after
    // a CMsgPFESaveItemValues) in the registry file; none when it is not there within 5 s.
    std::optional<double> storedValue(const std::string& expression) const
    {
        const std::string key = "Software\\Halvorn\\Qel\\PFE\\Expressions\\" + expression;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::optional<std::vector<std::uint8_t>> stored = host::Registry(registryFile).readBinary(key, "Value");
            if (stored && stored->size() == sizeof(double)) {
                double value = 0.0;
                std::memcpy(&value, stored->data(), sizeof value);
                return value;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

    // qel on the data folder and registry with the further arguments: --headless, or in its
    // window on the display.
    void launch(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all{"--data", folder.root.string(), "--registry", registryFile.string()};
        std::map<std::string, std::string> environment;
        if (display.empty()) {
            all.insert(all.begin(), "--headless");
        } else {
            environment = {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
        }
        all.insert(all.end(), arguments.begin(), arguments.end());
        qel = std::make_unique<testing_support::QelProcess>(all, environment);
    }

    // The X display of the window; empty for --headless.
    std::string display;
    testing_support::TemporaryDataRoot folder;
    const std::filesystem::path registryFile = folder.root / "registry";
    std::unique_ptr<testing_support::QelProcess> qel;
    SpdClient client;
};

}  // namespace spd_testing
