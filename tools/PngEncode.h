// The PNG encoding of the build's picture tools: 8-bit RGB or RGBA rows, written to memory.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tools_png {

// Appends the PNG file of a width x height picture to out; row(y, bytes) fills row y (3 or 4
// bytes a pixel). A failure of the encoder ends the tool with a message naming it.
void appendPng(std::vector<std::uint8_t>& out, int width, int height, bool alpha, int level,
               const std::function<void(int y, std::uint8_t* bytes)>& row, const char* tool);

}  // namespace tools_png
