// The read-only stitch devices' index "catalog.txt": an entry's thumbnail is a picture of the
// device's own folder, and a picture named by a path is refused with its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/FrameworkTesting.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "support/FileAccessTesting.h"
#include "support/TemporaryFolder.h"
#include "ui/UICSew/CSewStitchDevices.h"

namespace {

// The device with its tree in reach.
class Device : public UICSew::CSewStitchDevice {
public:
    using CSewStitchDevice::CSewStitchDevice;
    using CSewStitchDevice::root;
};

class StitchDevicesTest : public framework_testing::FrameworkTest {
protected:
    // The thumbnail bytes of the entry (after "bmp"); "none" without an entry or thumbnail.
    static std::string thumbnail(Device& device, const std::string& entry)
    {
        const MMU::CRcPtr<PCC::CCatalogNode> node = device.root()->findChild(entry);
        if (node.isNull() || !node->hasProperty(44)) return "none";
        const PARI::CVariant* value = node->getProperty(44)->getValue(PARI::CParameter::Temp, true);
        if (value == nullptr || !value->isByteArray()) return "none";
        BTI::CByteArray bytes = value->getByteArray();
        return std::string(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()).substr(3);
    }

    testing_support::TemporaryFolder folder{"qel-stitchdevices"};
};

TEST_F(StitchDevicesTest, AThumbnailIsAPictureOfTheDevicesFolderAndAPathIsRefused)
{
    const std::filesystem::path root = folder.path();
    std::filesystem::create_directories(root / "SEW/Practical/sub");
    testing_support::writeFile(root / "SEW/Practical/p.bmp", "inside");
    testing_support::writeFile(root / "SEW/Practical/sub/p.bmp", "below");
    testing_support::writeFile(root / "SEW/secret.bmp", "outside");
    Device device("Practical", "SEW/Practical", root, nullptr);

    EXPECT_FALSE(device.loadIndex("entry A 44=@p.bmp\n"
                                  "entry B 44=@../secret.bmp\n"
                                  "entry C 44=@" + (root / "SEW/secret.bmp").string() + "\n"
                                  "entry D 44=@sub/p.bmp\n"));
    EXPECT_EQ(thumbnail(device, "A"), "inside");
    for (const char* refused : {"B", "C", "D"}) {
        EXPECT_TRUE(device.root()->findChild(refused).isNull()) << refused;
    }
}

}  // namespace

