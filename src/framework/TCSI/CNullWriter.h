// The writer of a trace line that goes nowhere: every write is dropped. Used while no
// trace controller exists. Objects come from a paged pool.
#pragma once

#include <cstddef>

#include "framework/MMU/PagedClassPool.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace TCSI {

class CNullWriter : public BTI::ITypedWriter {
public:
    QEL_DECLARE_PAGED_POOL(CNullWriter);

    void flush() override {}
    int getCurrentPos() override { return 0; }
    bool isOK() override { return true; }
    CNullWriter& writeUChar(unsigned char) override { return *this; }
    CNullWriter& writeCString(const char*) override { return *this; }
    CNullWriter& writeByteArray(const BTI::CByteArray&) override { return *this; }
    CNullWriter& writeUShort(std::uint16_t) override { return *this; }
    CNullWriter& writeULong(std::uint32_t) override { return *this; }
    CNullWriter& writeString(const std::string&) override { return *this; }
    CNullWriter& writeShort(std::int16_t) override { return *this; }
    CNullWriter& writeLong(std::int32_t) override { return *this; }
    CNullWriter& writeFloat(float) override { return *this; }
    CNullWriter& writeDouble(double) override { return *this; }
    CNullWriter& writeChar(char) override { return *this; }
    CNullWriter& writeBool(bool) override { return *this; }
    void setCurrentPos(int) override {}
    int writeBytes(const void*, int length) override { return length; }
    int writeRaw(const void*, int length) override { return length; }
};

}  // namespace TCSI
