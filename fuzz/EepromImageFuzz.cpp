// libFuzzer target of the EEPROM image and of its parameter block: the first part of an input
// is the file "EEPROM", the second "ParamEEPromBackup.bin". The EEPROM device opens the image
// as the program does, and the keeper of the EEPROM parameters reads the block and the backup
// at its first use, as at start; the header fields, the stitch counter and the kept values are
// read. Afterwards the image is one whole image that passes its layout check when it is opened
// again, and whenever it holds a parameter block the backup file holds the same bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "parameters/PARI/CParameterEEPromArchive.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/SDD/CEepromDevice.h"
#include "persistence/SDDI/CStitchCounterData.h"
#include "persistence/SDDWin32/CFileIicDevice.h"

using PARI::CParameterEEPromArchive;

namespace {

// Reads what the program reads from an opened image.
void readEverything(SDDI::IEepromDevice& device)
{
    for (std::int32_t field : {1, 2, 3, 4, 14, 45, 46}) {
        std::int32_t value = 0;
        device.read(field, value);
    }
    SDDI::CStitchCounterData counter;
    device.readStitchCounter(counter);
    std::string block;
    device.readParamData(block);
    std::int32_t word = 0;
    device.readFixedData(0, word);
    device.readFixedData(1596, word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::dataRoot();
    const std::vector<std::string> parts = fuzzing::splitParts(data, size, 2);
    fuzzing::writeFile("EEPROM", parts[0]);
    if (parts.size() > 1) fuzzing::writeFile(CParameterEEPromArchive::kBackupFileName, parts[1]);

    SDDWin32::CFileIicDevice iic("EEPROM");
    SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice(iic));
    readEverything(*SDDI::IEepromDevice::getInstance());
    CParameterEEPromArchive::install();
    CParameterEEPromArchive& archive = CParameterEEPromArchive::getInstance();
    for (std::int32_t id : {74, 75, 307, 300, 84, 284, 1, 706}) archive.getValue(id);
    CParameterEEPromArchive::uninstall();
    SDDI::IEepromDevice::deleteInstance();

    // Opened again, the image is whole and passes its check.
    std::filesystem::remove(fuzzing::dataRoot() / SDD::CEepromDevice::kDamagedCopy);
    SDD::CEepromDevice again(iic);
    std::string image;
    fuzzing::check(again.readImage(image) && image.size() == SDDWin32::CFileIicDevice::kSize);
    fuzzing::check(std::filesystem::file_size(fuzzing::dataRoot() / "EEPROM") == SDDWin32::CFileIicDevice::kSize);
    std::string block;
    if (again.readParamData(block)) {
        std::string backup;
        fuzzing::check(FSAI::readFileBytes(CParameterEEPromArchive::kBackupFileName, backup, 1u << 20) && backup == block);
    }
    fuzzing::check(!std::filesystem::exists(fuzzing::dataRoot() / SDD::CEepromDevice::kDamagedCopy));
    fuzzing::clearDataRoot();
    return 0;
}
