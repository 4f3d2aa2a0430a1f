// Helpers for tests on real threads: waiting on a condition with a generous limit, joining
// a thread only within a limit, and reading a thread's name as the OS shows it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace testing_support {

// Polls the condition until it holds or ten seconds have passed; true when it held.
template <class Condition>
bool eventually(Condition condition)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Joins the thread once the condition tells it has ended its work. When that does not come
// within the limit of eventually, the test fails and the program ends: a join would wait
// for ever, until CTest's own time-out.
template <class Ended>
void joinWhen(std::thread& thread, Ended ended)
{
    if (!eventually(ended)) {
        ADD_FAILURE() << "a thread of the test did not end";
        std::fprintf(stderr, "a thread of the test did not end: the test program ends\n");
        std::abort();
    }
    thread.join();
}

// The name of the thread with that kernel id (empty when there is none).
inline std::string threadNameOf(std::uint32_t id)
{
    std::ifstream file("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

}  // namespace testing_support
