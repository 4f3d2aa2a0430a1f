// Helpers of the I/O tests: the manager and the console trace for the length of a test, and
// small points of several kinds that record how they are used.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "framework/TCSI/ITraceController.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/ISpeedMeasuring.h"
#include "io/IOPI/IStreams.h"
#include "io/IOPI/IUartDevice.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "support/FakeTraceController.h"

namespace io_testing {

// Trace lines go to the console (a controller that is not connected) while it lives.
class ConsoleTrace {
public:
    ConsoleTrace()
    {
        controller.onAssertion = [](std::uint32_t, const char* file, std::int32_t line) {
            std::fprintf(stderr, "Assertion failed! (%s:%d)\n", file, static_cast<int>(line));
        };
        TCSI::setTraceController(&controller);
    }
    ~ConsoleTrace() { TCSI::setTraceController(nullptr); }
    testing_support::FakeTraceController controller;
};

// The process's I/O-point manager while it lives.
class ScopedPointManager {
public:
    ScopedPointManager() : manager(*IOPMgr::CIOPointMGR::create()) {}
    ~ScopedPointManager() { IOPMgr::CIOPointMGR::destroy(); }
    IOPMgr::CIOPointMGR& manager;
};

// Answers the three point operations with true.
template <class Base>
class PointBase : public Base {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
};

template <class Base>
class NumericPointBase : public PointBase<Base> {
public:
    std::int32_t getRangeMax() override { return 1; }
    std::int32_t getRangeMin() override { return 0; }
};

// One object that is a digital input and a digital output at once.
class DigitalInOut : public NumericPointBase<IOPI::IDigitalInput>, public IOPI::IDigitalOutput {
public:
    bool getValue(std::int32_t& v) override
    {
        v = static_cast<std::int32_t>(value);
        return true;
    }
    bool setInterruptCB(IOPI::IInterruptCB* cb) override
    {
        callback = cb;
        return true;
    }
    void removeInterruptCB(IOPI::IInterruptCB*) override { callback = nullptr; }
    bool setValue(std::uint32_t v) override
    {
        value = v;
        return true;
    }
    std::uint32_t value = 0;
    IOPI::IInterruptCB* callback = nullptr;
};

class AnalogOutput : public NumericPointBase<IOPI::IAnalogOutput> {
public:
    bool setValue(std::uint32_t) override { return true; }
};

class SpeedInput : public PointBase<IOPI::ISpeedMeasuring> {
public:
    bool getSpeed(std::int32_t& speed, bool& flag) override
    {
        speed = 0;
        flag = false;
        return true;
    }
    bool reserved1() override { return false; }
    bool reserved2() override { return false; }
    bool reserved3() override { return false; }
    IOPI::ISpeedMeasuring* getDelegate() override { return delegate; }
    IOPI::ISpeedMeasuring* delegate = nullptr;
};

// A UART point that is its own reader and writer. Reads are served from the bytes given to
// supply; with the bytes there, a read completes inside the call (as the emulated UART does),
// otherwise it stays pending until supply. Writes complete inside the call. Every use is logged.
class TestUart : public NumericPointBase<IOPI::IUartDevice>, public IOPI::IStreamReader, public IOPI::IStreamWriter {
public:
    bool disable() override { return note("disable"); }
    bool enable() override { return note("enable"); }
    bool startup() override { return note("startup"); }
    IOPI::IStreamReader* getStreamReader() override
    {
        note("getStreamReader");
        return this;
    }
    IOPI::IStreamWriter* getStreamWriter() override
    {
        note("getStreamWriter");
        return this;
    }
    bool lock() override
    {
        note("lock");
        return !lockedByAnother;
    }
    bool setCallback(IOPI::IUartDeviceCB* cb) override
    {
        note(cb ? "setCallback" : "setCallback(null)");
        callback = cb;
        return true;
    }
    bool setSettings(const CUartSettings*) override { return true; }
    bool unlock() override
    {
        note("unlock");
        return unlockAnswer;
    }

    std::int32_t getStatus() override { return 0; }
    bool isReady() override { return true; }
    std::int32_t read(std::uint8_t* buffer, std::int32_t length) override
    {
        pendingBuffer = buffer;
        pendingLength = length;
        return serve();
    }
    std::int32_t write(const std::uint8_t* data, std::int32_t length) override
    {
        written.insert(written.end(), data, data + length);
        if (callback) callback->onDataSent();
        return length;
    }

    // Adds bytes to the line, completing a pending read they satisfy.
    void supply(const std::vector<std::uint8_t>& bytes)
    {
        available.insert(available.end(), bytes.begin(), bytes.end());
        serve();
    }
    std::vector<std::string> takeLog()
    {
        std::lock_guard lock(mutex);
        return std::move(log);
    }

    bool lockedByAnother = false;
    bool unlockAnswer = true;
    IOPI::IUartDeviceCB* callback = nullptr;
    std::vector<std::uint8_t> available;
    std::vector<std::uint8_t> written;

private:
    bool note(const char* what)
    {
        std::lock_guard lock(mutex);
        log.push_back(what);
        return true;
    }
    std::int32_t serve()
    {
        if (!pendingBuffer && pendingLength != 0) return 0;
        if (pendingLength < 0 || available.size() < static_cast<std::size_t>(pendingLength)) return 0;
        const std::int32_t length = pendingLength;
        if (length > 0) std::memcpy(pendingBuffer, available.data(), static_cast<std::size_t>(length));
        available.erase(available.begin(), available.begin() + length);
        pendingBuffer = nullptr;
        pendingLength = -1;
        if (callback) callback->onDataReceived();
        return length;
    }

    std::uint8_t* pendingBuffer = nullptr;
    std::int32_t pendingLength = -1;
    std::mutex mutex;
    std::vector<std::string> log;
};

}  // namespace io_testing
