/*
 * Evaluates a line between two points that stays flat outside them, with variants for a scaled
 * start value and for a difference between two positions. The slope is derived, not stored, so
 * each change of the points has to end in computeSlope.
 */
#include "machine/TTAVX1/CTwoPointLinearEquation.h"

#include <cmath>

#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

CTwoPointLinearEquation::CTwoPointLinearEquation(double xStart, double yStart, double xEnd, double yEnd)
{
    setPoints(xStart, yStart, xEnd, yEnd);
}

void CTwoPointLinearEquation::setPoints(double xStart, double yStart, double xEnd, double yEnd)
{
    m_xStart = xStart;
    m_yStart = yStart;
    m_xEnd = xEnd;
    m_yEnd = yEnd;
    onRead();
}

SERI::IInputStreamer& CTwoPointLinearEquation::readFrom(SERI::IInputStreamer& streamer)
{
    SERI::IComplexType::readFrom(streamer);
    onRead();
    return streamer;
}

void CTwoPointLinearEquation::serialize(SERI::ISerContext& context)
{
    const CNames n = names();
    SERI::stream(context, n.xStart, m_xStart);
    SERI::stream(context, n.yStart, m_yStart);
    SERI::stream(context, n.xEnd, m_xEnd);
    SERI::stream(context, n.yEnd, m_yEnd);
}

void CTwoPointLinearEquation::onRead()
{
    computeSlope();
}

void CTwoPointLinearEquation::computeSlope()
{
    // With equal x values the old slope stays, but getValue then never uses it: it jumps from the
    // start value to the end value.
    if (m_xEnd != m_xStart) m_slope = (m_yEnd - m_yStart) / (m_xEnd - m_xStart);
}

double CTwoPointLinearEquation::getValue(double x) const
{
    if (x < m_xStart) return m_yStart;
    // From (2, 10) to (6, 30) the slope is 5, so x = 4 gives 10 + 2 * 5 = 20.
    if (x < m_xEnd) return m_yStart + (x - m_xStart) * m_slope;
    return m_yEnd;
}

void CDynamicSpeedFactor::onRead()
{
    // Keeps the unscaled start value, so factors do not multiply up: with a base of 10, factor 0.5
    // gives 5 and a later 2 gives 20.
    m_baseStart = m_yStart;
    computeSlope();
}

void CDynamicSpeedFactor::setWorkingPointFactor(double factor)
{
    // Compared with the last factor applied, so small changes add up until they exceed 0.01.
    if (std::fabs(factor - m_workingPointFactor) <= 0.01) return;
    m_workingPointFactor = factor;
    m_yStart = factor * m_baseStart;
    computeSlope();
}

double CDynamicLMROffset::getRange(double a, double b) const
{
    return std::fabs(getValue(b) - getValue(a));
}

}  // namespace TTAVX1
