// Saving a stitch into the real "Personal" device over a temporary data folder: a write that
// fails, is given up or takes longer than 10 s leaves no entry in the list, in the device's
// catalogue file or as a content file; a write that ends well keeps it.
#include "ui/UICSew/SewControlTesting.h"

#include <set>

#include "persistence/PLA/CDeviceCatalogFile.h"
#include "persistence/PLA/CPersistenceDevice.h"
#include "support/FileAccessTesting.h"

namespace sew_personal_folder_testing {

using namespace sew_control_testing;

class SewControlPersonalFolderTest : public SewControlTest {
protected:
    using Catalog = CUICSewControl::Catalog;

    void SetUp() override
    {
        SewControlTest::SetUp();
        devices.at("Personal")->end();
        devices.at("Personal")->release();
        devices.erase("Personal");
        personal = new PLA::CPersistenceDevice("Personal", "PLA/Personal", root, deviceThread);
        personal->addRef();
        deviceManager->registerDevice(personal);
    }
    void TearDown() override
    {
        if (control != nullptr) endControl();
        deviceManager->unregisterDevice(personal);
        personal->release();
        SewControlTest::TearDown();
    }

    // The stitch-regulation stitch selected, the control waiting in the selection.
    void startSelected()
    {
        addEntry(device("KMT").tree(), "straight", {property(43, 7), property(195, 1)});
        CUICSewControl::stitchThumbnailWidth = 80;
        CUICSewControl::stitchThumbnailHeight = 60;
        ASSERT_NO_FATAL_FAILURE(startControl());
        ui.run([&] { control->activateStitchCategory(9, false); });
        ASSERT_TRUE(busSaw({"24 stitches of straight"}));
        combinationOf(1, 0);
        announce(82, new PARI::CVariant(std::int32_t(1)));
        ASSERT_TRUE(inState(CUICSewControl::kSelectPattern));
    }
    // Asks to save the stitch and waits for the writer handed to the pattern control.
    MSBI::CWriterPtr save()
    {
        spy->clear();
        const std::size_t before = spy->writers.size();
        ui.run([&] { control->addPatternToPersonalProgram(); });
        EXPECT_TRUE(busSaw({"29"}));
        if (spy->writers.size() != before + 1) return {};
        return spy->writers.back();
    }

    std::filesystem::path folder() const { return root / "PLA" / "Personal"; }
    // The entry names of the catalogue file.
    std::set<std::string> onDisk() const
    {
        PCC::CCatalogFolder top("Personal");
        std::uint16_t next = 0;
        std::string why;
        const std::string bytes = testing_support::readFile(folder() / PLA::CPersistenceDevice::kCatalogFile);
        if (!PLA::CDeviceCatalogFile::decode(bytes, top, next, why)) return {"(" + why + ")"};
        std::set<std::string> names;
        PCC::CCatalogFolder::CIterator it = top.getIterator();
        while (it.hasNext()) names.insert(top.nextChild(it)->getName());
        return names;
    }
    // The files of the folder beside the catalogue file: contents and anything left half written.
    std::set<std::string> contents() const
    {
        std::set<std::string> files;
        for (const auto& file : std::filesystem::directory_iterator(folder())) {
            if (file.path().filename() != PLA::CPersistenceDevice::kCatalogFile) files.insert(file.path().filename().string());
        }
        return files;
    }
    // The entry names the control's Personal list shows.
    std::set<std::string> listed()
    {
        return value([&] {
            std::set<std::string> names;
            Catalog* list = control->getCatalogPersonal();
            for (std::int32_t i = 0; i <= std::int32_t(list->getMax()); ++i) {
                const auto node = list->getNodeAt(i);
                if (!node.isNull()) names.insert(node->getName());
            }
            return names;
        });
    }
    bool traced(const std::string& end)
    {
        return eventually([&] {
            for (const std::string& text : lines.texts("UICSew")) {
                if (text.rfind("CUICSewControl: the save of ", 0) == 0 && text.size() > end.size() &&
                    text.compare(text.size() - end.size(), end.size(), end) == 0) {
                    return true;
                }
            }
            return false;
        });
    }

    PLA::CPersistenceDevice* personal = nullptr;
};

TEST_F(SewControlPersonalFolderTest, AWriteThatFailsIsGivenUpOrTakesLongerThan10sLeavesNoEntry)
{
    ASSERT_NO_FATAL_FAILURE(startSelected());

    // A write that ends well keeps its entry, its line in the catalogue file and its content.
    const MSBI::CWriterPtr kept = save();
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->write("abc", 3), 3);
    EXPECT_TRUE(kept->close());
    ASSERT_TRUE(eventually([&] { return listed().size() == 1u; }));
    const std::set<std::string> one = listed();
    EXPECT_EQ(onDisk(), one);
    const std::set<std::string> content = contents();
    EXPECT_EQ(content.size(), 1u);
    ASSERT_TRUE(inState(CUICSewControl::kSelectPattern));

    struct Case {
        const char* what;
        std::function<void(const MSBI::CWriterPtr&)> end;
        const char* trace;
    };
    const Case cases[] = {
        {"the disk takes no byte",
         [&](const MSBI::CWriterPtr& writer) {
             EXPECT_EQ(writer->write("abc", 3), 3);
             // On the control's thread, so that the removal runs after the disk has room again.
             ui.run([&] {
                 testing_support::NoRoomForFiles full;
                 EXPECT_FALSE(writer->close());
             });
         },
         " failed; the entry is removed"},
        {"the pattern control gives up", [&](const MSBI::CWriterPtr& writer) { writer->discard(); },
         " failed; the entry is removed"},
        {"the pattern control never ends",
         [&](const MSBI::CWriterPtr& writer) {
             EXPECT_EQ(writer->write("abc", 3), 3);
             tick(999);
             for (int i = 0; i < 5; ++i) ui.flush();
             EXPECT_EQ(listed().size(), 2u);
             tick(2);
             ASSERT_TRUE(traced(" took longer than 10 s; the entry is removed"));
             // A late end writes nothing.
             EXPECT_FALSE(writer->close());
         },
         " took longer than 10 s; the entry is removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        const MSBI::CWriterPtr writer = save();
        ASSERT_FALSE(writer.isNull());
        ASSERT_TRUE(eventually([&] { return listed().size() == 2u; }));
        c.end(writer);
        EXPECT_TRUE(traced(c.trace));
        EXPECT_TRUE(eventually([&] { return listed() == one; }));
        EXPECT_TRUE(eventually([&] { return onDisk() == one; }));
        EXPECT_EQ(contents(), content);
        EXPECT_TRUE(inState(CUICSewControl::kSelectPattern));
        // The catalogue takes the next request once the device has answered the removal.
        EXPECT_TRUE(eventually([&] { return value([&] { return control->getCatalogPersonal()->isIn(Catalog::kIdleCatalog); }); }));
    }
}

}  // namespace sew_personal_folder_testing
