// The update status in EEPROM field 1: values outside the table, a missing EEPROM, and the
// resume position that a successful restore clears.
#include <gtest/gtest.h>

#include "AucTesting.h"
#include "machine/AUC/CAutomaticUpdateController.h"
#include "persistence/SDD/CEepromDevice.h"

using namespace auc_testing;
using Controller = AUC::CAutomaticUpdateController;

namespace {

class UpdateStatusTest : public AucTest {
protected:
    // The EEPROM instance is global and a failed ASSERT leaves the test body early, so it is
    // deleted here; the first test relies on starting without one.
    void TearDown() override
    {
        SDDI::IEepromDevice::deleteInstance();
        AucTest::TearDown();
    }
};

TEST_F(UpdateStatusTest, AStatusOutsideTheTableOrNoEepromReadsAsUpToDateWithAnError)
{
    // No EEPROM instance is set yet, so the status falls back to up to date and one error is
    // traced.
    EXPECT_EQ(Controller::getUpdateStatus(), Controller::eUS_UpToDate);
    EXPECT_EQ(errors(), std::vector<std::string>{"EEProm is NOT valid!"});

    SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice);
    auto* eeprom = SDDI::IEepromDevice::getInstance();
    ASSERT_TRUE(eeprom->format(false));
    // 7 and -1 lie just beyond the two ends of the table and read as 0 with an error; a null error
    // means that no error line may appear.
    const struct {
        std::int32_t stored;
        std::int32_t read;
        const char* error;
    } cases[] = {{0, 0, nullptr}, {2, 2, nullptr}, {6, 6, nullptr}, {7, 0, "Unknown UpdateStatus: 7 read from EEProm!"},
                 {-1, 0, "Unknown UpdateStatus: -1 read from EEProm!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The error list is compared whole, so lines left from the step before would fail this
        // case.
        lines.clear();
        // Written straight to the field, so that the check under test is the one made on reading.
        ASSERT_TRUE(eeprom->write(Controller::kStatusField, c.stored));
        EXPECT_EQ(Controller::getUpdateStatus(), c.read);
        EXPECT_EQ(errors(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
}

TEST_F(UpdateStatusTest, ASuccessfulRestoreAlsoClearsTheEmbroideryResumePosition)
{
    SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice);
    auto* eeprom = SDDI::IEepromDevice::getInstance();
    ASSERT_TRUE(eeprom->format(false));
    ASSERT_TRUE(eeprom->write(Controller::kResumeField, 1234));
    // A status other than the successful restore must leave the resume position at 1234.
    Controller::setEEPROMUpdateStatus(Controller::eUS_UpdateSoftwareRequested);
    std::int32_t value = 0;
    ASSERT_TRUE(eeprom->read(Controller::kResumeField, value));
    EXPECT_EQ(value, 1234);
    Controller::setEEPROMUpdateStatus(Controller::eUS_RestoreUserdataSucceeded);
    ASSERT_TRUE(eeprom->read(Controller::kStatusField, value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(eeprom->read(Controller::kResumeField, value));
    // The cleared position is stored as -1, not 0.
    EXPECT_EQ(value, -1);
}

}  // namespace
