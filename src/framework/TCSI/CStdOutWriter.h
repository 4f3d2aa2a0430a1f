// The writer of one console line of trace. It holds the process-wide console lock from
// construction to destruction, so lines of different threads never interleave; the
// destructor ends the line.
#pragma once

#include <string>

#include "serialisation/BTI/ITypedWriter.h"

namespace OSSI {
class CMutex;
}

namespace TCSI {

class CStdOutWriter : public BTI::ITypedWriter {
public:
    CStdOutWriter();
    ~CStdOutWriter() override;

    // Ends the console line here; later items follow on a new line without prefix.
    void flush() override;
    int getCurrentPos() override { return 0; }
    bool isOK() override { return true; }
    CStdOutWriter& writeUChar(unsigned char value) override;
    CStdOutWriter& writeCString(const char* text) override;
    CStdOutWriter& writeByteArray(const BTI::CByteArray& value) override;
    CStdOutWriter& writeUShort(std::uint16_t value) override;
    CStdOutWriter& writeULong(std::uint32_t value) override;
    CStdOutWriter& writeString(const std::string& value) override;
    CStdOutWriter& writeShort(std::int16_t value) override;
    CStdOutWriter& writeLong(std::int32_t value) override;
    CStdOutWriter& writeFloat(float value) override;
    CStdOutWriter& writeDouble(double value) override;
    CStdOutWriter& writeChar(char value) override;
    CStdOutWriter& writeBool(bool value) override;
    void setCurrentPos(int) override {}
    int writeBytes(const void* data, int length) override;
    int writeRaw(const void* data, int length) override;

    // Hears each console line once it is finished (without its end of line), under the
    // console lock; null: nobody. Lines already begun are not heard in part.
    using LineTap = void (*)(const std::string& line);
    static void setLineTap(LineTap tap);

    // The console lock, made on first use (again after deleteConsoleLock).
    static OSSI::CMutex& getConsoleLock();
    // Called when the last trace channel unregisters. While console lines hold the lock it
    // stays (and keeps their exclusion) until the last of them ends.
    static void deleteConsoleLock();

private:
    // The console lock, counted as held by one more line.
    static OSSI::CMutex& useConsoleLock();

    OSSI::CMutex& m_lock;
};

}  // namespace TCSI
