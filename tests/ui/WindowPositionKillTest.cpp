// The window's position in the registry store is written as one: a process killed while it
// keeps moving the window leaves a position the window stood at, never x of one move with y of
// another.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/Registry.h"
#include "support/TemporaryFolder.h"
#include "ui/UUIWin32/CWindowPosition.h"

namespace {

using UUIWin32::CWindowPosition;

TEST(WindowPositionKillTest, AKillDuringAStormOfMovesLeavesAPositionTheWindowStoodAt)
{
    testing_support::TemporaryFolder folder("qel-window-position");
    const std::filesystem::path file = folder.path() / "registry";
    for (int kill = 0; kill < 7; ++kill) {
        SCOPED_TRACE(kill);
        std::filesystem::remove(file);
        const pid_t mover = ::fork();
        ASSERT_GE(mover, 0);
        if (mover == 0) {
            // The moves the window makes: each x has its y.
            host::setRegistryFile(file);
            for (std::int32_t x = 0;; ++x) CWindowPosition::save(x, 100000 + x);
        }
        host::Registry registry(file);
        // Killed after some moves, at a moment that differs from kill to kill.
        const std::uint32_t after = 20 + 37 * static_cast<std::uint32_t>(kill);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (registry.readValue32(CWindowPosition::key, CWindowPosition::xName).value_or(0) < after &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        ::kill(mover, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(mover, &status, 0), mover);
        const std::optional<std::uint32_t> x = registry.readValue32(CWindowPosition::key, CWindowPosition::xName);
        const std::optional<std::uint32_t> y = registry.readValue32(CWindowPosition::key, CWindowPosition::yName);
        ASSERT_TRUE(x.has_value() && y.has_value());
        EXPECT_GE(*x, after);
        EXPECT_EQ(*y, 100000 + *x) << "x " << *x;
    }
}

}  // namespace
