// The EEPROM parameter keeper over the real EEPROM device (its image file in a temporary data
// root) and the real backup file: what a packer's USER values leave in the deflated block at
// offset 256 and in "ParamEEPromBackup.bin", what a start takes from them, and how damaged or
// refused blocks are handled.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <memory>

#include "ParamTesting.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParamSetPacker.h"
#include "parameters/PARI/CParameterEEPromArchive.h"
#include "parameters/PARI/CRwParamSet.h"
#include "persistence/SDD/CEepromDevice.h"
#include "persistence/SDD/CEepromLayout.h"
#include "persistence/SDDWin32/CFileIicDevice.h"
#include "support/FileAccessTesting.h"

using namespace param_testing;
using PARI::CParamInfo;
using PARI::CParameter;
using PARI::CParameterEEPromArchive;
using PARI::CVariant;
namespace layout = SDD::EepromLayout;

namespace {

std::string le16(std::uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
std::string archiveLe32(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return le16(static_cast<std::uint16_t>(bits & 0xFFFF)) + le16(static_cast<std::uint16_t>(bits >> 16));
}
// One item of the block: id, type and the value bytes.
std::string item(std::int16_t id, std::uint16_t type, const std::string& value)
{
    return le16(static_cast<std::uint16_t>(id)) + le16(type) + value;
}
std::string longItem(std::int16_t id, std::int32_t value)
{
    return item(id, CVariant::Long, archiveLe32(value));
}
std::string textItem(std::int16_t id, const std::string& text)
{
    return item(id, CVariant::String, le16(static_cast<std::uint16_t>(text.size())) + text);
}
std::string block(std::int32_t count, const std::string& items)
{
    return archiveLe32(count) + items;
}

// The EEPROM string parameters of the catalogue.
std::vector<std::int32_t> eepromTextIds()
{
    std::vector<std::int32_t> ids;
    for (std::int32_t id = 1; id <= 706; ++id) {
        if (CParamInfo::getType(id) == CVariant::String && (CParamInfo::getFlags(id) & CParamInfo::kInEeprom) != 0) {
            ids.push_back(id);
        }
    }
    return ids;
}

class CParameterEEPromArchiveTest : public ParamTest {
protected:
    CParameterEEPromArchiveTest() { start(); }
    ~CParameterEEPromArchiveTest() override { stop(); }

    // A new archive and EEPROM device on the files as they are: what a new process finds.
    void restart()
    {
        stop();
        start();
    }
    void start()
    {
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.root));
        iic = std::make_unique<SDDWin32::CFileIicDevice>("EEPROM");
        SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice(*iic));
        CParameterEEPromArchive::install();
    }
    void stop()
    {
        CParameterEEPromArchive::uninstall();
        SDDI::IEepromDevice::deleteInstance();
        iic.reset();
        FSAI::IAbstractFactory::deleteInstance();
    }

    // The parameter block as the EEPROM holds it, inflated; "none" without one.
    std::string eepromBlock()
    {
        const std::string image = testing_support::readFile(folder.root / "EEPROM");
        if (image.size() < layout::kImageSize) return "none";
        std::int32_t size = 0;
        for (int i = 3; i >= 0; --i) size = size * 256 + static_cast<unsigned char>(image[layout::kParamSize + i]);
        if (size <= 0) return "none";
        std::string bytes(layout::kMaxParamBlock, '\0');
        uLongf length = static_cast<uLongf>(bytes.size());
        if (::uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length,
                         reinterpret_cast<const Bytef*>(image.data() + layout::kParamData), static_cast<uLong>(size)) != Z_OK) {
            return "damaged";
        }
        bytes.resize(length);
        return bytes;
    }
    std::string backup() { return testing_support::readFile(folder.root / CParameterEEPromArchive::kBackupFileName); }
    void writeBackup(const std::string& bytes)
    {
        testing_support::writeFile(folder.root / CParameterEEPromArchive::kBackupFileName, bytes);
    }
    void writeEepromBlock(const std::string& bytes) { ASSERT_TRUE(SDDI::IEepromDevice::getInstance()->writeParamData(bytes)); }

    // A packer "TEST" holding the members with their USER values, written as a stored packer is.
    void saveUser(const std::vector<std::pair<std::int32_t, CVariant*>>& users)
    {
        PARI::CParamSetPacker packer("TEST");
        for (const auto& [id, value] : users) {
            packer.getParamSet().addParameter(new CParameter(id));
            if (value != nullptr) packer.getParamSet().getParameter(id)->setUser(value);
        }
        Refs refs;
        toBinary(packer, &refs);
    }
    // The USER value of the id as a packer reads it from a stream that holds the given one.
    std::string loadUser(std::int32_t id, CVariant* streamed)
    {
        PARI::CParamSetPacker stored("TEST");
        stored.getParamSet().addParameter(new CParameter(id));
        stored.getParamSet().getParameter(id)->setUser(streamed);
        PARI::IParameterArchive::setFinder(nullptr);
        Refs refs;
        const std::string bytes = toBinary(stored, &refs);
        CParameterEEPromArchive::install();
        PARI::CParamSetPacker read("TEST");
        read.getParamSet().addParameter(new CParameter(id));
        Refs readRefs;
        EXPECT_EQ(fromBinary(bytes, read, &readRefs), 1);
        const CVariant* value = read.getParamSet().getById(id)->getValue(CParameter::User, false);
        std::string text;
        return value == nullptr ? "none" : CVariant::toString(value, text);
    }

    testing_support::TemporaryDataRoot folder;
    std::unique_ptr<SDDWin32::CFileIicDevice> iic;
};

}  // namespace

TEST_F(CParameterEEPromArchiveTest, ASavedEepromValueLandsInTheDeflatedBlockAndInTheBackupWithTheSameBytes)
{
    // SEW_SPEED_LIMIT (307, 0x4B) is an EEPROM parameter; QEL_WELCOME_TEXT (259) is not.
    saveUser({{307, new CVariant(900)}, {259, new CVariant("hi")}});
    const std::string expected("\x01\x00\x00\x00\x33\x01\x02\x00\x84\x03\x00\x00", 12);
    EXPECT_EQ(eepromBlock(), expected);
    EXPECT_EQ(backup(), expected);
    EXPECT_FALSE(CParameterEEPromArchive::getInstance().isModified());

    // The same value again changes nothing, so nothing is written.
    std::filesystem::remove(folder.root / CParameterEEPromArchive::kBackupFileName);
    saveUser({{307, new CVariant(900)}});
    EXPECT_FALSE(std::filesystem::exists(folder.root / CParameterEEPromArchive::kBackupFileName));

    // In a new process the kept value wins over what a packer's own stream says.
    restart();
    EXPECT_EQ(loadUser(307, new CVariant(5)), "900 ");
}

TEST_F(CParameterEEPromArchiveTest, AnEmptyEepromWithABackupTakesTheBackupAndRewritesTheEeprom)
{
    const std::string saved = block(2, longItem(307, 750) + textItem(684, "10.0.0.7"));
    writeBackup(saved);
    restart();
    EXPECT_EQ(loadUser(307, nullptr), "750 ");
    EXPECT_TRUE(traces.waitFor("PARI", "CParameterEEPromArchive read EEPromParams from Backupfile: ParamEEPromBackup.bin"));
    EXPECT_EQ(eepromBlock(), saved);
    EXPECT_EQ(backup(), saved);
}

TEST_F(CParameterEEPromArchiveTest, AStartDropsValuesThatAreNoLongerEepromParametersAndRewritesTheEeprom)
{
    // QEL_WELCOME_TEXT (259, 0x0F) is no EEPROM parameter; SEW_SPEED_LIMIT (307) is.
    writeEepromBlock(block(2, longItem(307, 750) + textItem(259, "old")));
    restart();
    EXPECT_EQ(loadUser(307, nullptr), "750 ");
    EXPECT_TRUE(traces.waitFor("PARI", "CParameterEEPromArchive param:259 not supported in EEPROM anymore"));
    const std::string kept = block(1, longItem(307, 750));
    EXPECT_EQ(eepromBlock(), kept);
    EXPECT_EQ(backup(), kept);
    EXPECT_FALSE(CParameterEEPromArchive::getInstance().isModified());
}

TEST_F(CParameterEEPromArchiveTest, TheDisplayContrastLivesInItsHeaderFieldNotInTheBlock)
{
    // QEL_DISPLAY_CONTRAST (74, 0x4F) beside SEW_SPEED_LIMIT.
    saveUser({{74, new CVariant(40)}, {307, new CVariant(900)}});
    std::int32_t field = 0;
    ASSERT_TRUE(SDDI::IEepromDevice::getInstance()->read(2, field));
    EXPECT_EQ(field, 40);
    EXPECT_EQ(eepromBlock(), block(1, longItem(307, 900)));
    restart();
    EXPECT_EQ(loadUser(74, new CVariant(35)), "40 ");
}

TEST_F(CParameterEEPromArchiveTest, DamagedBlocksLoseOnlyWhatCannotBeRead)
{
    struct Case {
        const char* what;
        std::string eeprom;
        std::string backup;  // empty: no backup file
        std::vector<std::pair<std::int32_t, std::string>> users;
        const char* error;
    };
    const Case cases[] = {
        // The items are self-delimiting: an id the catalogue lacks is passed over.
        {"unknown id in the middle", block(3, longItem(307, 900) + textItem(0, "gone") + textItem(684, "1.2.3.4")), "",
         {{307, "900 "}, {684, "\"1.2.3.4\""}}, "No valid ParamId: 0. Skipped!"},
        {"value of the wrong type", block(2, textItem(307, "fast") + textItem(684, "1.2.3.4")), "",
         {{307, "none"}, {684, "\"1.2.3.4\""}}, "CParameterEEPromArchive: value of the wrong type for SEW_SPEED_LIMIT"},
        // An item of an unknown type cannot be passed over: the backup gives what follows.
        {"unknown type, backup complete", block(2, longItem(307, 900) + item(684, 9, "")),
         block(2, longItem(307, 800) + textItem(684, "1.2.3.4")), {{307, "900 "}, {684, "\"1.2.3.4\""}},
         "CParameterEEPromArchive: the parameter block of EEPROM cannot be read to its end"},
        {"truncated block, no backup", block(2, textItem(684, "1.2.3.4") + longItem(307, 900).substr(0, 6)), "",
         {{307, "none"}, {684, "\"1.2.3.4\""}}, "CParameterEEPromArchive: the parameter block of EEPROM cannot be read to its end"},
        {"huge count", block(0x7FFFFFFF, longItem(307, 900)), block(1, longItem(307, 800)), {{307, "800 "}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.root / CParameterEEPromArchive::kBackupFileName);
        writeEepromBlock(c.eeprom);
        if (!c.backup.empty()) writeBackup(c.backup);
        traces.clear();
        restart();
        for (const auto& [id, expected] : c.users) EXPECT_EQ(loadUser(id, nullptr), expected) << id;
        if (*c.error != '\0') {
            EXPECT_TRUE(traces.waitFor("PARI", c.error));
        }
    }
}

TEST_F(CParameterEEPromArchiveTest, AClearedValueIsForgottenInTheEepromAtOnce)
{
    saveUser({{307, new CVariant(900)}, {684, new CVariant("1.2.3.4")}});
    // SEW_SPEED_LIMIT may be cleared (0x02): a packer without its USER value forgets it.
    saveUser({{307, nullptr}});
    EXPECT_TRUE(traces.waitFor("PARI", "CParameterEEPromArchive cleared param: SEW_SPEED_LIMIT"));
    EXPECT_EQ(eepromBlock(), block(1, textItem(684, "1.2.3.4")));
    restart();
    EXPECT_EQ(loadUser(307, nullptr), "none");
}

TEST_F(CParameterEEPromArchiveTest, ABlockTheEepromRefusesIsAnErrorAndTheNewerBackupWinsAtTheNextStart)
{
    const std::vector<std::int32_t> ids = eepromTextIds();
    ASSERT_GT(ids.size(), 20u);
    std::vector<std::pair<std::int32_t, CVariant*>> shortTexts;
    for (std::int32_t id : ids) shortTexts.emplace_back(id, new CVariant("old"));
    saveUser(shortTexts);
    ASSERT_NE(eepromBlock(), "none");

    // Over 2240 bytes together.
    std::vector<std::pair<std::int32_t, CVariant*>> longTexts;
    for (std::int32_t id : ids) longTexts.emplace_back(id, new CVariant(std::string(100, 'n')));
    saveUser(longTexts);
    EXPECT_TRUE(traces.waitFor("SDD", SDD::CEepromDevice::kOverwriteText));
    EXPECT_TRUE(traces.waitFor("PARI", "CParameterEEPromArchive::synchronizeEEProm failed!"));
    EXPECT_TRUE(traces.waitFor("PARI", "CParameterEEPromArchive: the EEPROM holds no parameter block now"));
    EXPECT_GT(backup().size(), layout::kMaxParamBlock);

    restart();
    EXPECT_EQ(loadUser(ids.front(), nullptr), "\"" + std::string(100, 'n') + "\"");
    EXPECT_EQ(loadUser(ids.back(), nullptr), "\"" + std::string(100, 'n') + "\"");
}

TEST_F(CParameterEEPromArchiveTest, WithoutAnEepromDeviceValuesStayInMemoryAndNothingIsWritten)
{
    CParameterEEPromArchive::uninstall();
    SDDI::IEepromDevice::deleteInstance();
    CParameterEEPromArchive::install();
    saveUser({{307, new CVariant(900)}});
    EXPECT_TRUE(CParameterEEPromArchive::getInstance().isModified());
    EXPECT_FALSE(std::filesystem::exists(folder.root / CParameterEEPromArchive::kBackupFileName));
    EXPECT_EQ(loadUser(307, nullptr), "900 ");
}
