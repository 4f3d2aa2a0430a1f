// The observables list: rows of values, reactives and script runners as they write themselves,
// the filter, the rows as list entries, and the refresh every second once a widget shows it.
#include "ui/UICI/UICITesting.h"

#include <algorithm>

#include "framework/TCSI/CObservableValue.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/TCSI/CTraceChannel.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "ui/UICUtil/CUIModelObservables.h"

using namespace uici_testing;
using UICUtil::CUIModelObservables;

namespace {

// A reactive or a script runner as the admin lists them: an id, a name and a state text.
class Listed : public TCSI::IObservable {
public:
    Listed(std::string name, std::string state) : m_name(std::move(name)), m_state(std::move(state))
    {
        // The admin holds a plain pointer, so the destructor has to take the object out again.
        TCSI::CObservablesAdmin::instance().addReactive(this);
    }
    ~Listed() override { TCSI::CObservablesAdmin::instance().removeReactive(this); }
    void write(BTI::ITypedWriter& writer) override
    {
        // The order of the writes is the format the list reads: id, name, state.
        writer.writeULong(4711);
        writer.writeCString(m_name.c_str());
        writer.writeCString(m_state.c_str());
    }

private:
    std::string m_name;
    std::string m_state;
};

class CUIModelObservablesTest : public UIFrameTest {
protected:
    std::vector<std::string> rows(CUIModelObservables& model)
    {
        std::vector<std::string> texts;
        // The texts are copied on the UI worker, where the model is filled, so the caller can
        // compare them at leisure.
        ui.run([&] {
            for (std::size_t i = 0; i < model.getRowCount(); ++i) texts.push_back(model.getRowText(i));
        });
        return texts;
    }
    // Whether the texts appear in this order among the rows (other parts of the process may
    // have observables of their own).
    static bool inOrder(const std::vector<std::string>& rows, const std::vector<std::string>& texts)
    {
        auto at = rows.begin();
        for (const std::string& text : texts) {
            // Each search goes on behind the previous match, so gaps are allowed but not a changed
            // order: rows a, x, b contain "a, b" but not "b, a".
            at = std::find(at, rows.end(), text);
            if (at == rows.end()) return false;
            ++at;
        }
        return true;
    }
    MMU::CRcPtr<CUIModelObservables> make(const std::string& filter)
    {
        MMU::CRcPtr<CUIModelObservables> model;
        // The model is created on the UI worker and has to be released there too, which is what
        // drop is for.
        ui.run([&] { model = new CUIModelObservables(filter); });
        return model;
    }
    void drop(MMU::CRcPtr<CUIModelObservables>& model)
    {
        // Clearing the pointer inside ui.run makes the release happen on the UI worker; otherwise
        // it would happen on the test's thread at the end of the scope.
        ui.run([&] { model = nullptr; });
    }

    TCSI::CTraceChannel channel{"TSTOBS", TCSI::Level::Error};
    // Members are constructed in the order of declaration, and the expected rows follow that
    // order.
    TCSI::CObservableLong count{"TST-Long", channel, 5};
    TCSI::CObservableFloat ratio{"TST-Float", channel, 1.5f};
    TCSI::CObservableBool flag{"TST-Bool", channel, true};
    Listed reactive{"ui_testing::CThing", "ui_testing::CThing_Idle"};
    Listed spelled{"class ui_testing::COld", "class ui_testing::COld_Busy"};
    Listed unstarted{"???", "not started"};
    Listed script{"startupscripts.zip|_action_calibratetta.xml", "CCmdWait"};
    Listed other{"V:\\scripts\\check.xml", "not running"};
};

}  // namespace

TEST_F(CUIModelObservablesTest, ValuesReactivesAndScriptsBecomeRows)
{
    MMU::CRcPtr<CUIModelObservables> model = make("");
    // Being given a widget is what fills the list; a null widget is enough for that.
    ui.run([&] { model->customizeWidget(nullptr); });
    const std::vector<std::string> texts = rows(*model.get());
    EXPECT_TRUE(inOrder(texts, {"TST-Long: 5", "TST-Float: 1.500000", "TST-Bool: 1", "ui_testing::CThing_Idle",
                                "ui_testing::COld_Busy", "???: not started", "_action_calibratetta.xml: CCmdWait",
                                "V:\\scripts\\check.xml: not running"}))
        << ::testing::PrintToString(texts);
    ui.run([&] {
        EXPECT_EQ(model->getValueTextProvider(), nullptr) << "no text without a filter";
        EXPECT_EQ(model->getValue(), -1.0f);
        // The maximum is the index of the last row, not the number of rows.
        EXPECT_EQ(model->getMax(), float(texts.size()) - 1.0f);
        struct Case {
            float value;
            bool found;
        };
        // The value is cut towards zero to get the row: -0.5 gives row 0 and size - 0.5 the last
        // row, while -1 and size lie outside.
        for (const Case& c : {Case{-0.5f, true}, Case{-1.0f, false}, Case{float(texts.size()), false},
                              Case{float(texts.size()) - 0.5f, true}}) {
            EXPECT_EQ(model->getItemModel(c.value) != nullptr, c.found) << c.value;
        }
        EXPECT_STREQ(model->getItemModel(-0.5f)->getValueTextProvider()->getText(), texts.front().c_str());
    });
    drop(model);
}

TEST_F(CUIModelObservablesTest, AFilterKeepsTheOneObservableOfThatName)
{
    // No observable of the fixture has this name, so the filtered list stays empty and has no text
    // either.
    MMU::CRcPtr<CUIModelObservables> none = make("TTA-Pos");
    MMU::CRcPtr<CUIModelObservables> one = make("TST-Float");
    ui.run([&] {
        none->customizeWidget(nullptr);
        one->customizeWidget(nullptr);
        EXPECT_EQ(none->getRowCount(), 0u);
        EXPECT_EQ(none->getValueTextProvider(), nullptr);
        ASSERT_EQ(one->getRowCount(), 1u);
        // With a filter the model itself offers the text of its single row, so a widget can show
        // it without a list.
        EXPECT_STREQ(one->getValueTextProvider()->getText(), "TST-Float: 1.500000");
    });
    drop(none);
    drop(one);
}

TEST_F(CUIModelObservablesTest, TheListIsIdleUntilShownThenRefreshesEverySecond)
{
    MMU::CRcPtr<CUIModelObservables> model = make("TST-Long");
    struct Counter : UIF::CUIFModelCB {
        void onModelChanged() override { ++count; }
        int count = 0;
    } counter;
    ui.run([&] { model->attach(&counter); });
    // Two refresh periods pass, as 100 steps make one second, and nothing may happen because no
    // widget has shown the list yet.
    step(200);
    ui.flush();
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(rows(*model.get()).size(), 0u);

    ui.run([&] {
        model->customizeWidget(nullptr);
        model->customizeWidget(nullptr);
    });
    EXPECT_EQ(counter.count, 1) << "a second widget starts nothing";
    EXPECT_EQ(rows(*model.get()), std::vector<std::string>{"TST-Long: 5"});
    // This count is the fixture's observable, not the counter's field. The rows keep the text of
    // the last refresh, so the 6 must not appear yet.
    count.set(6);
    // One step short of the period, so the old text has to stand; the single step below completes
    // it.
    step(99);
    ui.flush();
    EXPECT_EQ(rows(*model.get()), std::vector<std::string>{"TST-Long: 5"});
    step(1);
    ui.flush();
    EXPECT_EQ(rows(*model.get()), std::vector<std::string>{"TST-Long: 6"});
    for (int second = 0; second < 3; ++second) {
        step(100);
        ui.flush();
    }
    // One notification from the first widget, one from the refresh at step 100 and three from the
    // loop make 5. The value no longer changes in the loop, so a refresh notifies regardless.
    EXPECT_EQ(counter.count, 5);
    // The counter is a local, so it is detached while both it and the model still exist.
    ui.run([&] { model->detach(&counter); });
    drop(model);
}
