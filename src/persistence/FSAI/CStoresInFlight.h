// The replacements of files under way in the process (a temporary file written beside the
// file, then renamed over it), so that the process can end between them: once the end has
// begun, a replacement that is putting its file in place is waited for, the temporary files
// of the others are removed and nothing new begins. Every store in flight is then finished or
// abandoned whole, and no temporary file of this process is left behind.
//
//     const CStoresInFlight::CId id = CStoresInFlight::begin(temporary, [&] { return create(); });
//     ... write ...
//     if (CStoresInFlight::startCommit(id)) rename(temporary, file);   // else: abandoned
//     CStoresInFlight::finish(id);
//
// The program's end calls endAll before the process ends without its exit handlers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace FSAI {

class CStoresInFlight {
public:
    using CId = std::uint64_t;

    // Makes the temporary file (create answers whether it exists now) and lists it; 0 without
    // calling create once the end has begun, or when create failed.
    static CId begin(const std::string& temporary, const std::function<bool()>& create);
    // The replacement puts its file in place now; false once the end has begun (its temporary
    // file is removed or about to be: the store is abandoned).
    static bool startCommit(CId id);
    // The replacement is over (in place, failed or abandoned).
    static void finish(CId id);

    // Ends every replacement: from now on none begins or commits; waits up to the limit for
    // those putting their file in place and removes the temporary files of the others. True
    // when none was still committing at the limit.
    static bool endAll(std::chrono::milliseconds limit);
    // Whether the end has begun.
    static bool hasEnded();
    // Lets replacements begin again (for tests of the end).
    static void reopen();
};

}  // namespace FSAI
