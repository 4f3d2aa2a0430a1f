// A thread owner of the benchmarks: a named worker thread of the thread manager at priority 20.
#pragma once

#include <string>

#include "framework/THMI/IThreadOwner.h"

class BenchOwner : public THMI::IThreadOwner {
public:
    explicit BenchOwner(std::string name) : m_name(std::move(name)) {}
    std::string getName() const override { return m_name; }
    std::uint32_t getPriority() const override { return 20; }

private:
    std::string m_name;
};
