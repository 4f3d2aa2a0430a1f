// The save dialogs of both modes, one behaviour over two catalogs: the stitch's in Personal and
// the combination's in MyCombination. Touching an entry asks before it is overwritten, the
// writer gets the content, the dialog stays open with its progress at 2 and the catalog given
// back only on escape.
#include "ui/UICSew/SewControlTesting.h"

namespace {

using namespace sew_control_testing;
using Control = UICSew::CUICSewControl;

struct SaveDialogCase {
    const char* name;
    bool combination;
    const char* device;
    Control::EInnerState dialog;
    Control::EInnerState back;
};

void PrintTo(const SaveDialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class SewControlSaveDialogTest : public SewControlTest, public ::testing::WithParamInterface<SaveDialogCase> {
protected:
    Control::Catalog* dialogCatalog()
    {
        return GetParam().combination ? control->getCatalogMyCombination() : control->getCatalogPersonal();
    }
};

TEST_P(SewControlSaveDialogTest, ATouchedEntryIsOverwrittenOnceConfirmedAndTheDialogStaysOpenUntilEscape)
{
    const SaveDialogCase& c = GetParam();
    addEntry(device(c.device).tree(), "old", {property(195, 1), property(43, 3)});
    announce(81, new PARI::CVariant(c.combination));
    ASSERT_NO_FATAL_FAILURE(startControl());
    ASSERT_TRUE(inState(c.back));
    combinationOf(1, 0);

    ui.run([&] { control->executeFileAction(1); });
    ASSERT_TRUE(inState(c.dialog));
    EXPECT_EQ(value([&] { return dialogCatalog()->getCatalogCB(); }), control);
    EXPECT_EQ(value([&] { return control->getModelSaveProgress()->getValue(); }), 0.0f);

    // Declined: nothing is written and the dialog stays.
    box->answers = {1, 0};
    touch(dialogCatalog(), "old");
    ASSERT_TRUE(eventually([&] { return box->taken().size() == 1; }));
    EXPECT_EQ(box->taken()[0], "11 old");
    for (int i = 0; i < 10; ++i) ui.flush();
    EXPECT_EQ(spy->seen(), std::vector<std::string>{});
    EXPECT_EQ(state(), c.dialog);

    // Confirmed: the entry is overwritten and its writer handed to the pattern control.
    touch(dialogCatalog(), "old");
    ASSERT_TRUE(busSaw({"29"}));
    EXPECT_EQ(box->taken().size(), 2u);
    EXPECT_EQ(device(c.device).tree().getChildCount(), 1u);
    EXPECT_TRUE(eventually([&] { return value([&] { return control->getModelSaveProgress()->getValue(); }) == 2.0f; }));
    EXPECT_EQ(state(), c.dialog);
    EXPECT_EQ(value([&] { return dialogCatalog()->getValue(); }), -1.0f);

    ui.run([&] { control->escape(); });
    ASSERT_TRUE(inState(c.back));
    EXPECT_EQ(value([&] { return dialogCatalog()->getCatalogCB(); }), nullptr);
    EXPECT_EQ(value([&] { return control->getCatalog()->getCatalogCB(); }), control);
}

INSTANTIATE_TEST_SUITE_P(BothModes, SewControlSaveDialogTest,
                         ::testing::Values(SaveDialogCase{"Stitch", false, "Personal", Control::kSaveSingle, Control::kSelectPattern},
                                           SaveDialogCase{"Combination", true, "MyCombination", Control::kSaveCombi,
                                                          Control::kSelectOrRemovePattern}),
                         [](const ::testing::TestParamInfo<SaveDialogCase>& info) { return std::string(info.param.name); });

}  // namespace
