// The process-wide list of standard I/O-point loaders. The program entry creates it during its
// start-up sequence and destroys it at exit; no loader is added to it in this system.
#pragma once

namespace IOP {

class CStandardIOPointLoader {
public:
    // Makes the empty list; a second create is a failed check.
    static void create();
    // Deletes the list; destroying a missing list is a failed check.
    static void destroy();
    // The list, or null while there is none.
    static CStandardIOPointLoader* getInstance();

private:
    CStandardIOPointLoader() = default;
    ~CStandardIOPointLoader() = default;
};

}  // namespace IOP
