/*
 * Checks how an I/O point is cast to a particular kind, and with it the exception handler registry
 * and the events of the same namespace. Each cast goes from the common IIOPoint pointer through
 * the target interface's static fromIOPoint and yields null when the point lacks that kind. The
 * points are the small ones from IOTesting.h. The registry tests share process-wide state: the
 * handler entries and the call counters. Failed checks are tested as death tests, which run the
 * statement in a child process.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "IOTesting.h"
#include "io/IOPI/CExceptionHandlerRegistry.h"
#include "io/IOPI/ICommunicationChannel.h"
#include "io/IOPI/IIicDevice.h"
#include "io/IOPI/IMachinePosition.h"
#include "io/IOPI/IOPIEvents.h"
#include "io/IOPI/IReservedPoints.h"
#include "io/IOPI/IStepper.h"
#include "support/ScopedOSService.h"

using namespace IOPI;
using namespace io_testing;

namespace {

TEST(IOPointCastTest, OneObjectOfTwoKindsIsTheSamePointThroughBoth)
{
    DigitalInOut object;
    // The route through IDigitalInput is only the starting point. The equal IIOPoint addresses
    // below show that both kinds share one base object, as two separate bases of the same type
    // would have different addresses.
    IIOPoint* point = static_cast<IDigitalInput*>(&object);

    IDigitalInput* input = IDigitalInput::fromIOPoint(point);
    IDigitalOutput* output = IDigitalOutput::fromIOPoint(point);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(static_cast<IIOPoint*>(input), point);
    EXPECT_EQ(static_cast<IIOPoint*>(output), point);
    EXPECT_EQ(static_cast<IIOPoint*>(INumericIOPoint::fromIOPoint(point)), point);

    // Written through one interface and read through the other: both reach the same value member
    // of DigitalInOut.
    output->setValue(1);
    std::int32_t value = 0;
    EXPECT_TRUE(input->getValue(value));
    EXPECT_EQ(value, 1);
}

TEST(IOPointCastTest, CastToAKindThePointLacksIsNull)
{
    // This point is an analog output and, through that, a numeric point. Only those two casts may
    // succeed.
    AnalogOutput analog;
    IIOPoint* point = &analog;
    EXPECT_EQ(IDigitalInput::fromIOPoint(point), nullptr);
    EXPECT_EQ(IDigitalOutput::fromIOPoint(point), nullptr);
    EXPECT_EQ(IAnalogInput::fromIOPoint(point), nullptr);
    EXPECT_EQ(IUartDevice::fromIOPoint(point), nullptr);
    EXPECT_EQ(IStepper::fromIOPoint(point), nullptr);
    EXPECT_EQ(IMachinePosition::fromIOPoint(point), nullptr);
    EXPECT_EQ(IIicDevice::fromIOPoint(point), nullptr);
    EXPECT_EQ(ICommunicationChannel::fromIOPoint(point), nullptr);
    EXPECT_EQ(ISpeedMeasuring::fromIOPoint(point), nullptr);
    EXPECT_EQ(IWatchDog::fromIOPoint(point), nullptr);
    EXPECT_NE(IAnalogOutput::fromIOPoint(point), nullptr);
    EXPECT_NE(INumericIOPoint::fromIOPoint(point), nullptr);

    SpeedInput speed;  // not a numeric point
    EXPECT_EQ(INumericIOPoint::fromIOPoint(&speed), nullptr);
    EXPECT_EQ(IAnalogOutput::fromIOPoint(&speed), nullptr);
}

TEST(IOPointCastTest, NullCastsToNull)
{
    EXPECT_EQ(IDigitalInput::fromIOPoint(nullptr), nullptr);
    EXPECT_EQ(INumericIOPoint::fromIOPoint(nullptr), nullptr);
    // The speed cast also looks at the point's delegate, so null has to be dealt with before that.
    EXPECT_EQ(ISpeedMeasuring::fromIOPoint(nullptr), nullptr);
}

// A speed point may name another point to stand in for it, so this cast can return an object other
// than the one passed in. Callers must not assume that the two are identical.
TEST(IOPointCastTest, SpeedCastFollowsTheDelegate)
{
    SpeedInput front, delegate;
    EXPECT_EQ(ISpeedMeasuring::fromIOPoint(&front), &front);  // no delegate: the point itself
    front.delegate = &delegate;
    EXPECT_EQ(ISpeedMeasuring::fromIOPoint(&front), &delegate);
}

TEST(IOPointCastTest, DescriptionIsEmpty)
{
    AnalogOutput analog;
    EXPECT_EQ(analog.getDescription(), "");
}

TEST(IOPointDeathTest, RemovingAnInterruptCallbackThroughTheInterfaceIsAFailedCheck)
{
    // Overrides setInterruptCB but not removeInterruptCB, so the call reaches the interface's own
    // version. DigitalInOut would not do here, as it overrides both.
    struct BareInput : NumericPointBase<IDigitalInput> {
        bool getValue(std::int32_t&) override { return true; }
        bool setInterruptCB(IInterruptCB*) override { return true; }
    } input;
    EXPECT_DEATH(input.removeInterruptCB(nullptr), "Assertion failed!");
}

// Global because the handlers are plain functions, with no object to keep a count in.
int g_calls[2] = {0, 0};
void first() { ++g_calls[0]; }
void second() { ++g_calls[1]; }

TEST(CExceptionHandlerRegistryTest, AnEntryKeepsItsFirstHandler)
{
    CExceptionHandlerRegistry::registerHandler(0, &first);
    // The second registration for entry 0 is dropped without an error, so the call below runs
    // first once and second not at all. Nothing here clears the entry afterwards.
    CExceptionHandlerRegistry::registerHandler(0, &second);
    CExceptionHandlerRegistry::callHandler(0);
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(g_calls[1], 0);
}

TEST(CExceptionHandlerRegistryDeathTest, IndexAboveOneIsAFailedCheck)
{
    // Valid indexes are 0 and 1, so 2 is the first one beyond the end, and registering and calling
    // both check it.
    EXPECT_DEATH(CExceptionHandlerRegistry::registerHandler(2, &first), "Assertion failed!");
    EXPECT_DEATH(CExceptionHandlerRegistry::callHandler(2), "Assertion failed!");
}

template <class Event>
void expectEvent(std::int16_t id, std::int32_t blocks)
{
    Event event;
    EXPECT_EQ(event.getId(), id);
    EXPECT_TRUE(event.isTypeOf(id));
    EXPECT_FALSE(event.isTypeOf(static_cast<std::int16_t>(id + 1)));
    EXPECT_TRUE(event.isDeleteAfterConsume());
    // The event is a local object and takes no block from its pool, so the free count must equal
    // the pool's full size.
    EXPECT_EQ(static_cast<std::int32_t>(Event::getPool().getFreeCount()), blocks) << id;
}

TEST(IOPIEventsTest, IdsAndPools)
{
    ScopedOSService service;
    // The ids run without a gap from 7401 to 7412, so the id + 1 check in expectEvent tests each
    // event but the last against its successor's id. The interrupt event has 64 blocks where the
    // others have 8.
    expectEvent<evIOPIOnStepperMotorInterrupt>(7401, 8);
    expectEvent<evIOPINewOrder>(7402, 8);
    expectEvent<evIOPIOrderSent>(7403, 8);
    expectEvent<evIOPIBufferReleased>(7404, 8);
    expectEvent<evIOPIConnected>(7405, 8);
    expectEvent<evIOPIDisconnected>(7406, 8);
    expectEvent<evIOPIReceived>(7407, 8);
    expectEvent<evIOPIUARTReceived>(7408, 8);
    expectEvent<evIOPIOnInterrupt>(7409, 64);
    expectEvent<evIOPIUartDataSent>(7410, 8);
    expectEvent<evIOPIUartDataReceived>(7411, 8);
    expectEvent<evIOPITest123>(7412, 8);
}

}  // namespace
