// The drive's window definitions by name: a window's first and last encoder step and its size
// in steps (counted across the encoder's zero). The drive's implementation installs itself by
// being built (a second one is a failed check) and leaves when destroyed; the queries answer
// false and -1 without one and for an unknown window.
#pragma once

#include <cstdint>
#include <string>

namespace UMSI {

class IWindowData {
public:
    IWindowData(const IWindowData&) = delete;
    IWindowData& operator=(const IWindowData&) = delete;
    virtual ~IWindowData();

    virtual bool getWindowLimits(const std::string& windowName, std::int16_t& start, std::int16_t& stop) = 0;
    virtual std::int16_t getWindowSize(const std::string& windowName) = 0;

    static bool queryWindowLimits(const std::string& windowName, std::int16_t& start, std::int16_t& stop);
    static std::int16_t queryWindowSize(const std::string& windowName);

protected:
    IWindowData();
};

}  // namespace UMSI
