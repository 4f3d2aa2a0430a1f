/*
 * Keeps one record per sensor and publishes every change as a parameter message. The public
 * setters pass a pointer to the member and a parameter number to setText or setResolution, which
 * store the value, join both sensors' values into one text and send it through announce. Nothing
 * compares old and new, so setting an equal value is announced again.
 */
#include "machine/ASL/CKmtVersions.h"

#include <cstdio>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace ASL {

namespace {

std::string resolutionText(float value)
{
    // Written as a negated comparison so that NaN also gives an empty text, not only 0 and
    // negative values. The text is rounded, 0.126 becoming "0.13", while the stored float keeps
    // its precision.
    if (!(value > 0.0F)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

}  // namespace

std::size_t CKmtVersions::at(std::int32_t index)
{
    // Checked before the cast, since a negative index would turn into a huge unsigned one.
    QEL_ASSERT(index == 0 || index == 1);
    return static_cast<std::size_t>(index);
}

void CKmtVersions::setText(std::int32_t index, std::string CSensor::*field, std::int32_t parameter,
                           const std::string& text)
{
    // Stored before the text is built, so the message carries the new value. With sensor 0 empty,
    // setting "B7" for sensor 1 announces " / B7".
    m_sensors[at(index)].*field = text;
    announce(parameter, m_sensors[0].*field + " / " + m_sensors[1].*field);
}

void CKmtVersions::setResolution(std::int32_t index, float CSensor::*field, std::int32_t parameter, float value)
{
    m_sensors[at(index)].*field = value;
    announce(parameter, resolutionText(m_sensors[0].*field) + " / " + resolutionText(m_sensors[1].*field));
}

void CKmtVersions::announce(std::int32_t parameter, const std::string& text)
{
    send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(parameter, new PARI::CVariant(text))));
}

void CKmtVersions::setApplicationVersion(std::int32_t index, const std::string& text)
{
    setText(index, &CSensor::applicationVersion, kApplicationVersion, text);
}

void CKmtVersions::setBootloaderVersion(std::int32_t index, const std::string& text)
{
    setText(index, &CSensor::bootloaderVersion, kBootloaderVersion, text);
}

void CKmtVersions::setChassisNumber(std::int32_t index, const std::string& text)
{
    setText(index, &CSensor::chassisNumber, kChassisNumber, text);
}

void CKmtVersions::setHardwareRevision(std::int32_t index, const std::string& text)
{
    setText(index, &CSensor::hardwareRevision, kHardwareRevision, text);
}

void CKmtVersions::setProductionDate(std::int32_t index, const std::string& text)
{
    setText(index, &CSensor::productionDate, kProductionDate, text);
}

void CKmtVersions::setSerialNumber(std::int32_t index, const std::string& text)
{
    setText(index, &CSensor::serialNumber, kSerialNumber, text);
}

void CKmtVersions::setResolutionX(std::int32_t index, float value)
{
    setResolution(index, &CSensor::resolutionX, kResolutionX, value);
}

void CKmtVersions::setResolutionY(std::int32_t index, float value)
{
    setResolution(index, &CSensor::resolutionY, kResolutionY, value);
}

void CKmtVersions::clear(std::int32_t index)
{
    // Clearing one sensor sends eight messages, each still showing the other sensor's value: with
    // "A1" and "B7" stored, clear(0) announces " / B7".
    setApplicationVersion(index, "");
    setSerialNumber(index, "");
    setChassisNumber(index, "");
    setProductionDate(index, "");
    setBootloaderVersion(index, "");
    setResolutionX(index, 0.0F);
    setResolutionY(index, 0.0F);
    setHardwareRevision(index, "");
}

void CKmtVersions::clearAll()
{
    clear(0);
    clear(1);
}

}  // namespace ASL
