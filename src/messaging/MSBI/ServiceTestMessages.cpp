/*
 * Turns the numeric fields of the test messages into trace text, using one name table per enum.
 */
#include "messaging/MSBI/ServiceTestMessages.h"

namespace MSBI {

namespace {

// Each table keeps the order of its enum in the header, so that position equals value: eStop is 2
// and stands third. A new enumerator needs its name at the matching place.
constexpr const char* commandNames[] = {"eStart", "eStep", "eStop"};
constexpr const char* responseNames[] = {"eTestNotYetStarted", "eTestRunning", "eTestStepping", "eTestPassed",
                                         "eTestFailed"};
constexpr const char* confirmationNames[] = {"eConfirmedOK", "eConfirmedCancelled"};
constexpr const char* statusNames[] = {"eStatusNotYetDone", "eStatusPassed", "eStatusFailed"};

}  // namespace

void CMsgSrcCommand::writeFields(std::string& text) const
{
    appendValueName(text, m_command, commandNames, "invalid command");
}

void CMsgSrcResponse::writeFields(std::string& text) const
{
    appendValueName(text, m_response, responseNames, "invalid response");
}

void CMsgSrcUserConfirmed::writeFields(std::string& text) const
{
    appendValueName(text, m_confirmation, confirmationNames, "invalid confirmation");
}

void CMsgPTStatus::writeFields(std::string& text) const
{
    // The fields are set apart by two spaces, so an enabled test reads "Enabled: True  Status: "
    // before the status name.
    text += "Test: ";
    appendSubMode(text, m_test);
    text += "  Enabled: ";
    text += m_enabled ? "True" : "False";
    text += "  Status: ";
    appendValueName(text, m_status, statusNames, "invalid status");
}

}  // namespace MSBI
