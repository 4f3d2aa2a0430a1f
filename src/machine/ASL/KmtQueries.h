// The sensor foot's identification and calibration queries. Each sends one letter, reads one
// answer per sensor that begins with the same letter, and stores the values per sensor in the
// version record (setVersions before the first run).
//
//   query               letter          answer  ms    value
//   CGetChassisNumber   'C'             9       100   8 characters
//   CGetProductionDate  'D'             9       100   8 characters
//   CGetSerialNumber    'N'             11      2000  10 characters
//   CGetVersion         'B', 'E', 'H'   5       100   4 characters, stored by the letter answered
//   CGetResolutionX     'K'             5       5000  IEEE single, high byte first
//   CGetResolutionY     'Y'             5       5000  IEEE single, high byte first
//
// A text that is not all letters and digits is stored as "Invalid"; so is the text of an answer
// with another first letter. One good answer is enough; with none the query is a wrong answer.
// A resolution is asked for until the retry maximum (KMT_RESOLUTION_RETRY_MAX) of answers have
// brought the same four bytes as the answer before them for some sensor; after the maximum + 1
// differing answers the query resets and counts as a wrong answer. Then both sensors' values
// are stored and resolutionIs reports the value of sensor 1 (0 without it).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/ASL/KmtCommands.h"

namespace ASL {

class CKmtVersions;

// A query whose answers are one letter and a text.
class CKmtTextQuery : public CKmtRequestCommand {
public:
    using Setter = void (CKmtVersions::*)(std::int32_t, const std::string&);

    void setVersions(CKmtVersions* versions) { m_versions = versions; }
    void parseAnswer() override;

protected:
    CKmtTextQuery(CKMTReader* reader, CKMTWriter* writer, const char* label, char letter, std::int32_t answerLength,
                  std::int32_t timeoutMs, Setter setter);
    // The text of the record (answer length - 1 characters after its letter), or "Invalid".
    std::string textOf(const std::uint8_t* record) const;

    CKmtVersions* m_versions = nullptr;

private:
    const char* m_label;
    std::uint8_t m_expected;
    std::int32_t m_answerLength;
    Setter m_setter;
};

class CGetChassisNumber : public CKmtTextQuery {
public:
    CGetChassisNumber(CKMTReader* reader, CKMTWriter* writer);
};

class CGetProductionDate : public CKmtTextQuery {
public:
    CGetProductionDate(CKMTReader* reader, CKMTWriter* writer);
};

class CGetSerialNumber : public CKmtTextQuery {
public:
    CGetSerialNumber(CKMTReader* reader, CKMTWriter* writer);
};

// Asks with the class-wide letter (0 until set); the answer's own letter chooses what is
// stored: 'B' the bootloader version, 'E' the application version, 'H' the hardware revision.
class CGetVersion : public CKmtTextQuery {
public:
    CGetVersion(CKMTReader* reader, CKMTWriter* writer);
    static void setVersionLetter(char letter) { s_letter = static_cast<std::uint8_t>(letter); }
    static char getVersionLetter() { return static_cast<char>(s_letter); }
    void parseAnswer() override;

protected:
    const std::uint8_t* request(std::int32_t& length) override;

private:
    static std::uint8_t s_letter;
};

class CKmtResolutionQuery : public CKmtRequestCommand {
public:
    using Setter = void (CKmtVersions::*)(std::int32_t, float);

    void setVersions(CKmtVersions* versions) { m_versions = versions; }
    // The answers needed; handed over whenever the configuration is serialised.
    void setRetryMax(std::uint16_t required) { m_retryMax = required; }
    std::uint16_t getRetryMax() const { return m_retryMax; }
    // Both counters to 0 and both stored answers to zero bytes.
    void reset();
    void parseAnswer() override;

protected:
    CKmtResolutionQuery(CKMTReader* reader, CKMTWriter* writer, const char* label, char letter, const char* traceText,
                        Setter setter);

private:
    void deliver();

    std::array<std::array<std::uint8_t, 4>, 2> m_last{};
    std::uint16_t m_matches = 0;
    std::uint16_t m_mismatches = 0;
    std::uint16_t m_retryMax = 0;
    CKmtVersions* m_versions = nullptr;
    const char* m_label;
    std::uint8_t m_expected;
    const char* m_traceText;
    Setter m_setter;
};

class CGetResolutionX : public CKmtResolutionQuery {
public:
    CGetResolutionX(CKMTReader* reader, CKMTWriter* writer);
};

class CGetResolutionY : public CKmtResolutionQuery {
public:
    CGetResolutionY(CKMTReader* reader, CKMTWriter* writer);
};

}  // namespace ASL
