// The callback of the sensor foot's UART device: completions and line errors go to the reader
// and the writer, which turn them into events on their thread.
#pragma once

#include "io/IOPI/IUartDevice.h"
#include "machine/ASL/CKMTReader.h"
#include "machine/ASL/CKMTWriter.h"

namespace ASL {

class CUartDeviceCB final : public IOPI::IUartDeviceCB {
public:
    CUartDeviceCB(CKMTReader& reader, CKMTWriter& writer) : m_reader(reader), m_writer(writer) {}

    void onError(EErrorCode code) override { m_reader.onUartError(code); }
    void onDataReceived() override { m_reader.notifyStreamReceived(); }
    void onDataSent() override { m_writer.notifyStreamSent(); }

private:
    CKMTReader& m_reader;
    CKMTWriter& m_writer;
};

}  // namespace ASL
