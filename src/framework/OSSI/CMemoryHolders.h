// The big holders of memory that an out-of-memory end names: each registers a name and a way to
// tell the bytes it holds now (asked on the exception manager's thread, which holds no lock of
// theirs), and leaves before it goes. Typical holders are the PC link's received and queued
// messages and a file on its way in or out.
//
//     const auto holder = OSSI::CMemoryHolders::add("the PC link", [this] { return heldBytes(); });
//     ...
//     OSSI::CMemoryHolders::remove(holder);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace OSSI::CMemoryHolders {

using Holder = std::uint32_t;

Holder add(std::string name, std::function<std::size_t()> bytes);
void remove(Holder holder);

// The holders of at least the bytes, largest first, as "the PC link 31200 kB, a file loaded
// over the PC link 15360 kB"; empty when none holds that much.
std::string describe(std::size_t atLeast);

}  // namespace OSSI::CMemoryHolders
