// The report of the errors that streamers find: a bad format or a read/write error at a
// position, with the name of what was streamed when there is one. A handler installed at
// start-up takes the report; otherwise it becomes a Warning line on the "SERI" channel.
#pragma once

namespace SERI {

class CStreamingError {
public:
    using Handler = void (*)(int position, const char* name);

    static void badFormat(int position, const char* name);
    static void readWriteError(int position, const char* name);
    // Each handler can be installed once; a second or a null one is a failed check.
    static void setBadFormatHandler(Handler handler);
    static void setReadWriteHandler(Handler handler);
};

}  // namespace SERI
