// The lubrication and service check card of the service window (sub-mode 24): its two decks,
// the lubrication reset and the ring of service records behind the service PIN, with the test
// answering every change request as the parameter manager does.
#include "ui/UICZorva/ServiceTestPageTesting.h"

#include <deque>

#include "ui/UICUtil/IUIWinMsgBox.h"

namespace {

using service_testing::ServiceTestPageTest;
using Strings = std::vector<std::string>;

constexpr std::int32_t kLubricationRecords[] = {478, 479, 480, 481, 482};

// Answers the boxes in turn with the queued entries; an empty queue cancels.
class LubricationBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        shown.push_back(std::to_string(kind) + " " + (text != nullptr ? text : ""));
        if (entries.empty()) return UICUtil::IUIWinMsgBox::kConfirmed + 1;
        if (parameter != nullptr) parameter->setTemp(new PARI::CVariant(entries.front()));
        entries.pop_front();
        return UICUtil::IUIWinMsgBox::kConfirmed;
    }
    std::deque<std::string> entries;
    Strings shown;
};

class ServiceLubricationPageTest : public ServiceTestPageTest {
protected:
    ServiceLubricationPageTest() : ServiceTestPageTest({252, 254, 478, 479, 480, 481, 482}) {}
    void SetUp() override
    {
        ServiceTestPageTest::SetUp();
        if (HasFatalFailure()) return;
        boxes = new LubricationBoxes;
        UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
        for (std::int32_t id : kLubricationRecords) announce(id, new PARI::CVariant);
    }
    void TearDown() override
    {
        ServiceTestPageTest::TearDown();
        UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
    }
    // The requests not seen before, each answered as the parameter manager applies it.
    Strings applyRequests()
    {
        settle();
        tst.flush();
        Strings lines;
        const auto all = changeProbe->requests();
        for (std::size_t i = m_seen; i < all.size(); ++i) {
            const PARI::CVariant* value = all[i]->getValue(PARI::CParameter::Temp, true);
            const std::string text = value == nullptr || value->getType() == PARI::CVariant::Empty ? "-"
                                     : value->getType() == PARI::CVariant::String               ? value->getString()
                                                                                          : std::to_string(int(value->getFloat()));
            lines.push_back(std::to_string(all[i]->getId()) + " " + text);
            announce(all[i]->getId(), value ? new PARI::CVariant(*value) : new PARI::CVariant);
        }
        m_seen = all.size();
        return lines;
    }
    Strings records()
    {
        Strings texts;
        for (int row = 1; row <= 5; ++row) texts.push_back(valueText(("serviceRecord" + std::to_string(row)).c_str()));
        return texts;
    }
    // "Reset Service Stitches", answered with the PIN and the text.
    void recordService(const std::string& pin, const std::string& text)
    {
        boxes->entries = {pin, text};
        tap(6 + 230, 168 + 22);
        boxes->entries.clear();
    }

    LubricationBoxes* boxes = nullptr;

private:
    std::size_t m_seen = 0;
};

constexpr int kLubricationPreviousX = 162 + 30, kLubricationNextX = 252 + 30, kLubricationPagingY = 222 + 22;

// Every showing opens the first card of both decks, whatever card the page was left on.
TEST_F(ServiceLubricationPageTest, EachShowingOpensBothDecksOnTheirFirstCard)
{
    for (bool onQuestion : {true, false}) {
        show(24);
        EXPECT_EQ(card("lubricationDeck"), 0);
        EXPECT_EQ(card("lubricationResetDeck"), 0);
        if (onQuestion) {
            tap(6 + 230, 80 + 22);
            EXPECT_EQ(card("lubricationResetDeck"), 1);
        } else {
            tap(kLubricationNextX, kLubricationPagingY);
            EXPECT_EQ(card("lubricationDeck"), 1);
        }
        setSubMode(1);
    }
    show(24);
    EXPECT_EQ(card("lubricationDeck"), 0);
    EXPECT_EQ(card("lubricationResetDeck"), 0);
}

// OK on the question resets the lubrication counter and then shows the button again; ESC only
// shows the button.
TEST_F(ServiceLubricationPageTest, TheLubricationQuestionResetsOnlyOnOk)
{
    show(24);
    tap(6 + 230, 80 + 22);
    tap(6 + 404 + 30, 80 + 2 + 20);
    EXPECT_EQ(card("lubricationResetDeck"), 0);
    EXPECT_TRUE(applyRequests().empty());
    tap(6 + 230, 80 + 22);
    tap(6 + 327 + 30, 80 + 2 + 20);
    EXPECT_EQ(card("lubricationResetDeck"), 0);
    EXPECT_EQ(applyRequests(), Strings{"254 0"});
}

TEST_F(ServiceLubricationPageTest, ThePageButtonsMoveBetweenTheCardsAndDisableAtTheEnds)
{
    show(24);
    const auto enabled = [&](const char* id) {
        bool on = false;
        ui.run([&] { on = widget(id).isEnabled(); });
        return on;
    };
    EXPECT_FALSE(enabled("lubricationPrevious"));
    EXPECT_TRUE(enabled("lubricationNext"));
    tap(kLubricationNextX, kLubricationPagingY);
    EXPECT_EQ(card("lubricationDeck"), 1);
    EXPECT_TRUE(enabled("lubricationPrevious"));
    EXPECT_FALSE(enabled("lubricationNext"));
    tap(kLubricationPreviousX, kLubricationPagingY);
    EXPECT_EQ(card("lubricationDeck"), 0);
}

// Only the four-digit PIN lets a service be recorded; a wrong PIN (said in a box of its own)
// or an empty text changes nothing.
TEST_F(ServiceLubricationPageTest, AServiceIsRecordedOnlyAfterThePinAndWithAText)
{
    show(24);
    recordService("0472", "A");
    EXPECT_EQ(boxes->shown, (Strings{"6 PIN", "0 Wrong PIN!"}));
    EXPECT_TRUE(applyRequests().empty());
    recordService("0473", "");
    EXPECT_TRUE(applyRequests().empty());
    boxes->shown.clear();
    recordService("0473", "A");
    EXPECT_EQ(boxes->shown.size(), 2u);
    EXPECT_EQ(applyRequests(), (Strings{"478 A", "479 ", "252 0"}));
}

// The records form a ring: each text fills the first free slot and frees the next, so from the
// sixth entry on the slots are reused in turn and four records remain with one row empty.
TEST_F(ServiceLubricationPageTest, SixServiceEntriesReuseTheRingOfRecords)
{
    show(24);
    const struct {
        const char* text;
        Strings requests;
    } entries[] = {
        {"A", {"478 A", "479 ", "252 0"}}, {"B", {"479 B", "480 ", "252 0"}}, {"C", {"480 C", "481 ", "252 0"}},
        {"D", {"481 D", "482 ", "252 0"}}, {"E", {"482 E", "478 ", "252 0"}}, {"F", {"478 F", "479 ", "252 0"}},
    };
    for (const auto& entry : entries) {
        recordService("0473", entry.text);
        EXPECT_EQ(applyRequests(), entry.requests) << entry.text;
    }
    tap(kLubricationNextX, kLubricationPagingY);
    EXPECT_EQ(records(), (Strings{"F", "", "C", "D", "E"}));
}

// Five records set from elsewhere leave no free slot: the technician is told, nothing changes.
TEST_F(ServiceLubricationPageTest, WithAllFiveRecordsSetTheTechnicianIsTold)
{
    for (std::int32_t id : kLubricationRecords) announce(id, new PARI::CVariant("x"));
    show(24);
    boxes->entries = {"0473"};
    tap(6 + 230, 168 + 22);
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_EQ(boxes->shown[1].substr(0, 2), "0 ");
    EXPECT_TRUE(applyRequests().empty());
}

TEST_F(ServiceLubricationPageTest, OkConfirmsTheServiceCheck)
{
    show(24);
    tap(402 + 30, 222 + 22);
    EXPECT_EQ(confirmations(), std::vector<std::int32_t>{0});
}

}  // namespace
