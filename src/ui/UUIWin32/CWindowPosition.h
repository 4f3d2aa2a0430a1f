// The host window's position in the registry: key "Software\Halvorn\Qel\UUIWin32\MainWindow",
// 32-bit values "xTopLeft" and "yTopLeft" (the screen position of the window's top-left
// corner). No defaults are written; a missing value leaves the position computed before. A
// value of the wrong type is reported and ignored, a store that cannot be written is reported.
// Both values are written in one rewrite of the store.
#pragma once

#include <cstdint>

namespace UUIWin32 {

class CWindowPosition {
public:
    static constexpr const char* key = "Software\\Halvorn\\Qel\\UUIWin32\\MainWindow";
    static constexpr const char* xName = "xTopLeft";
    static constexpr const char* yName = "yTopLeft";

    // Replaces x and y by the saved values that are present (the key is created when missing).
    static void load(std::int32_t& x, std::int32_t& y);
    static void save(std::int32_t x, std::int32_t y);
};

}  // namespace UUIWin32
