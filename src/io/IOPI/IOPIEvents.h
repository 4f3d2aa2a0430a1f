// The events of the I/O-point package (ids 7401 to 7412), each served from a pool of its own.
// The ones that callbacks send from foreign threads (the stepper-motion, UART-test and interrupt
// events) are made once by their receiver with delete-after-consume off and sent again on every
// notification, so callbacks never allocate; the others come from their pool per send.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace IOPI {

struct evIOPIOnStepperMotorInterrupt : OXF::OMEventOf<7401> {
    QEL_DECLARE_POOL(evIOPIOnStepperMotorInterrupt);
};

struct evIOPINewOrder : OXF::OMEventOf<7402> {
    QEL_DECLARE_POOL(evIOPINewOrder);
    evIOPINewOrder(std::uint32_t first = 0, std::uint32_t second = 0) : first(first), second(second) {}
    std::uint32_t first;
    std::uint32_t second;
};

struct evIOPIOrderSent : OXF::OMEventOf<7403> {
    QEL_DECLARE_POOL(evIOPIOrderSent);
    explicit evIOPIOrderSent(std::uint32_t value = 0) : value(value) {}
    std::uint32_t value;
};

struct evIOPIBufferReleased : OXF::OMEventOf<7404> {
    QEL_DECLARE_POOL(evIOPIBufferReleased);
    explicit evIOPIBufferReleased(std::uint32_t value = 0) : value(value) {}
    std::uint32_t value;
};

struct evIOPIConnected : OXF::OMEventOf<7405> {
    QEL_DECLARE_POOL(evIOPIConnected);
};

struct evIOPIDisconnected : OXF::OMEventOf<7406> {
    QEL_DECLARE_POOL(evIOPIDisconnected);
};

struct evIOPIReceived : OXF::OMEventOf<7407> {
    QEL_DECLARE_POOL(evIOPIReceived);
    explicit evIOPIReceived(std::uint32_t value = 0) : value(value) {}
    std::uint32_t value;
};

struct evIOPIUARTReceived : OXF::OMEventOf<7408> {
    QEL_DECLARE_POOL(evIOPIUARTReceived);
};

struct evIOPIOnInterrupt : OXF::OMEventOf<7409> {
    QEL_DECLARE_POOL(evIOPIOnInterrupt);
};

struct evIOPIUartDataSent : OXF::OMEventOf<7410> {
    QEL_DECLARE_POOL(evIOPIUartDataSent);
};

struct evIOPIUartDataReceived : OXF::OMEventOf<7411> {
    QEL_DECLARE_POOL(evIOPIUartDataReceived);
};

struct evIOPITest123 : OXF::OMEventOf<7412> {
    QEL_DECLARE_POOL(evIOPITest123);
};

}  // namespace IOPI
