// The reader through which a design sent by the PC for stitching out reaches the embroidery
// side: its bytes are the rest of the PC's request, behind the request's items. The receiver
// of the stitch-out message reads them when it is ready; the command that sent the message
// hears once how that ended: read to the end (onReadDone), or let go before (onCancel, from
// the last release). Reads, the end and the release may come on any one thread; the PC's
// request is then read by nobody else.
#pragma once

#include <cstdint>
#include <mutex>

#include "framework/MMU/CRcPtr.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "persistence/FSAI/IReader.h"

namespace ADX {

class CADXRequestReader;

class IAdxEmmReaderDoneCallback {
public:
    virtual ~IAdxEmmReaderDoneCallback() = default;
    virtual void onCancel() = 0;
    virtual void onReadDone() = 0;
};

class CAdxEmmReader : public FSAI::IReader {
public:
    // The design is what is left of the request; the callback is told once.
    CAdxEmmReader(const SPDI::CReaderPtr& request, IAdxEmmReaderDoneCallback* doneCallback);
    // Tells onCancel when the design was not read to its end.
    ~CAdxEmmReader() override;

    // Positions count from the design's first byte.
    std::int32_t getPosition() override;
    bool isGood() const override;
    // A read that reaches the design's end tells onReadDone.
    std::int32_t read(void* buffer, std::int32_t count) override;
    // Back at most 255 bytes behind the furthest byte read; forward to the end.
    bool seek(std::int32_t offset, std::int32_t origin) override;

    std::int32_t getSize() const { return m_size; }

private:
    IAdxEmmReaderDoneCallback* takeCallback();

    SPDI::CReaderPtr m_holder;
    CADXRequestReader* m_request;
    const std::int32_t m_start;
    const std::int32_t m_size;
    mutable std::mutex m_lock;
    IAdxEmmReaderDoneCallback* m_doneCallback;
    bool m_good = true;
};

}  // namespace ADX
