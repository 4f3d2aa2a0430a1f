/*
 * Fits a straight line between speed and dac value through two measured points.
 * CCmdUMSCalibrationGetSpeed records one point per run in the session's variables;
 * CCmdUMSCalibrationCalculate needs two such points in the same session, solves for factor and
 * offset and sends them as parameters. A third command shifts the 55rpm value by an increment. The
 * arithmetic goes through shared helpers that compute in 64 bits and cut back to 32.
 */
#include "interfaces/UMSI/CalibrationCommands.h"

#include "commands/CCV/CLastParameter.h"
#include "commands/CMDI/CCmdSession.h"
#include "interfaces/UMSI/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

namespace {

// Signed 32-bit arithmetic that wraps as the drive's does.
std::int32_t wrap(std::int64_t value)
{
    // Going through unsigned types keeps the low 32 bits: 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::int32_t times(std::int32_t a, std::int32_t b)
{
    // One operand is widened before multiplying, as a 32-bit product could overflow, which is
    // undefined for signed types.
    return wrap(static_cast<std::int64_t>(a) * b);
}

// Truncating toward zero; the divisor is not 0.
std::int32_t divided(std::int32_t a, std::int32_t b)
{
    // -7 / 2 gives -3. The 64-bit division also covers -2147483648 / -1, whose quotient does not
    // fit in 32 bits and wraps back to -2147483648.
    return wrap(static_cast<std::int64_t>(a) / b);
}

// The parameter's value (TEMP with fall-back) as an integer; false (traced) without one.
bool readParameter(const CMDI::ICmd& command, std::int32_t id, std::int32_t& value)
{
    if (CCV::CLastParameter(id).getLong(value)) return true;
    command.trace("parameter " + std::to_string(id) + " has no value", TCSI::Level::Error);
    return false;
}

}  // namespace

void CCmdUMSCalibrationGetSpeed::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", m_name);
    SERI::stream(c, "RefSpeed", m_refSpeed);
}

void CCmdUMSCalibrationGetSpeed::execute()
{
    using P = CalibrationParameters;
    std::int32_t realSpeed = 0;
    std::int32_t factor = 0;
    std::int32_t divisor = 0;
    std::int32_t offset = 0;
    // The chain stops at the first parameter without a value, and nothing has been stored in the
    // session by then.
    if (!readParameter(*this, P::kCurrentSpeed, realSpeed) || !readParameter(*this, P::kFactor, factor) ||
        !readParameter(*this, P::kDivisor, divisor) || !readParameter(*this, P::kOffset, offset)) {
        notifyFailed();
        return;
    }
    if (divisor == 0) {
        failWith("SRC_CALIBRATION_SPEED_DIVISOR is 0");
        return;
    }
    // The line is anchored at speed 100. With factor 20, offset 1000 and divisor 10, a reference
    // speed of 600 gives (500 * 20 + 1000) / 10 = 1100.
    const std::int32_t dac = divided(wrap(static_cast<std::int64_t>(times(wrap(static_cast<std::int64_t>(m_refSpeed) - 100), factor)) + offset),
                                     divisor);
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(true);
    variables->setVariable(m_name + "_refspeed", m_refSpeed);
    // CCmdUMSCalibrationCalculate looks the point up by the suffixes _realspeed and _dac, so they
    // must stay the same in both commands.
    variables->setVariable(m_name + "_realspeed", realSpeed);
    variables->setVariable(m_name + "_dac", dac);
    notifySuccessful();
}

void CCmdUMSCalibrationCalculate::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name1", m_name1);
    SERI::stream(c, "Name2", m_name2);
}

void CCmdUMSCalibrationCalculate::execute()
{
    using P = CalibrationParameters;
    std::int32_t divisor = 0;
    if (!readParameter(*this, P::kDivisor, divisor)) {
        notifyFailed();
        return;
    }
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    std::int32_t dac1 = 0;
    std::int32_t dac2 = 0;
    std::int32_t real1 = 0;
    std::int32_t real2 = 0;
    // No variable context counts as no recorded points; this test must come first, since the
    // lookups go through the pointer.
    if (variables == nullptr || !variables->getVariableAsLong(m_name1 + "_dac", dac1) ||
        !variables->getVariableAsLong(m_name2 + "_dac", dac2) || !variables->getVariableAsLong(m_name1 + "_realspeed", real1) ||
        !variables->getVariableAsLong(m_name2 + "_realspeed", real2)) {
        failWith("the points " + m_name1 + " and " + m_name2 + " are not both recorded");
        return;
    }
    // Also keeps the division below from dividing by 0.
    if (dac1 == dac2 || real1 == real2) {
        // Equal dac values would give factor 0 and so one dac for every speed. Naming the same
        // point twice also ends here.
        notifyFailed();
        return;
    }
    // Makes the faster point number 2, speed and dac together, so the result does not depend on
    // the order of the names.
    if (real1 > real2) {
        std::swap(real1, real2);
        std::swap(dac1, dac2);
    }
    // Inverts the formula of CCmdUMSCalibrationGetSpeed. Speeds 500 and 1000 with dac 900 and 1900
    // and divisor 10 give factor 1000 * 10 / 500 = 20 and offset 19000 - 900 * 20 = 1000.
    const std::int32_t factor = divided(times(wrap(static_cast<std::int64_t>(dac2) - dac1), divisor), wrap(static_cast<std::int64_t>(real2) - real1));
    // Computed from the already truncated factor, so the line still meets point 2 and the rounding
    // error falls on point 1.
    const std::int32_t offset =
        wrap(static_cast<std::int64_t>(times(dac2, divisor)) - times(wrap(static_cast<std::int64_t>(real2) - 100), factor));
    QEL_TRACE(UMSI::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Calibrationdata: realSpeed1: ", real1,
              " realSpeed2: ", real2);
    QEL_TRACE(UMSI::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "                 factor: ", factor,
              " offset: ", offset);
    sendLong(P::kFactor, factor);
    sendLong(P::kOffset, offset);
    notifySuccessful();
}

void CCmdUMSCalibration55rpm::execute()
{
    std::int32_t value = 0;
    if (!readParameter(*this, CalibrationParameters::k55rpmValue, value)) {
        notifyFailed();
        return;
    }
    // A value of 120 with an increment of 5 sends 125; a sum beyond 32 bits wraps.
    sendLong(CalibrationParameters::k55rpmValue, wrap(static_cast<std::int64_t>(value) + m_increment));
    notifySuccessful();
}

}  // namespace UMSI
