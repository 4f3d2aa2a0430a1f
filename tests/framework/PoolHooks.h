// Test helper: records what the pools report to their low and empty hooks.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/MMU/CUntypedMemPool.h"

struct PoolReport {
    std::string text;
    std::int32_t number;
};

// Installs recording hooks for the lifetime of the object. The hooks may be called from any
// thread; read the lists once the pool is quiet.
class RecordedPoolHooks {
public:
    explicit RecordedPoolHooks(bool withEmptyHook = true)
    {
        lows().clear();
        empties().clear();
        MMU::CUntypedMemPool::setLowHook(onLow);
        MMU::CUntypedMemPool::setEmptyHook(withEmptyHook ? onEmpty : nullptr);
    }
    ~RecordedPoolHooks()
    {
        MMU::CUntypedMemPool::setLowHook(nullptr);
        MMU::CUntypedMemPool::setEmptyHook(nullptr);
    }

    static std::vector<PoolReport>& lows()
    {
        static std::vector<PoolReport> reports;
        return reports;
    }
    static std::vector<PoolReport>& empties()
    {
        static std::vector<PoolReport> reports;
        return reports;
    }

private:
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static void onLow(const char* name, std::int32_t freeCount)
    {
        std::lock_guard<std::mutex> guard(lock());
        lows().push_back({name, freeCount});
    }
    static void onEmpty(const char* text, std::int32_t number)
    {
        std::lock_guard<std::mutex> guard(lock());
        empties().push_back({text, number});
    }
};
