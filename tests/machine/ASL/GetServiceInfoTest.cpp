// The foot's service information: its queries in their order on the second runner, and one
// report for the whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "machine/ASL/CGetServiceInfo.h"
#include "support/StepOutcome.h"

using namespace kmt_testing;
using ASL::CGetServiceInfo;

namespace {

// A foot in its application answering the identification queries.
Bytes identifyingFoot(const Bytes& request)
{
    // Chassis number, production date and serial number are answered here; the version queries
    // 'B', 'E' and 'H' fall through to the common application foot.
    switch (request[0]) {
    case 'C': return bytes("C06333355");
    case 'D': return bytes("D06122006");
    case 'N': return bytes("N0314317100");
    default: return applicationFoot(request);
    }
}

// Sets up the command with the link's own queries and starts it before each test. The helpers run
// it once and reduce the traffic and the trace to what the command itself caused.
class GetServiceInfoTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        kmt = &link();
        info = &makeOn<CGetServiceInfo>(*asl, &kmt->reader, &kmt->writer, asl->thread);
        asl->run([&] {
            // The queries need a runner of their own: query() puts the command on runner1, which
            // it occupies until it reports.
            info->setCommandRunner(&kmt->runner2);
            info->setVersionQuery(&kmt->getVersion);
            info->setChassisNumberQuery(&kmt->getChassisNumber);
            info->setSerialNumberQuery(&kmt->getSerialNumber);
            info->setProductionDateQuery(&kmt->getProductionDate);
            // Starting already traces the first "versionsIdle", so that line belongs to the steps
            // a test compares.
            info->start(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&started)));
        });
    }
    // Runs the command until its client has heard of it; the report.
    std::string query()
    {
        // Several runs share one client, so only a report beyond this number ends the wait.
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(info, &client);
        EXPECT_TRUE(tickUntil([&] { return client.reports().size() > before; }));
        settle();
        return client.last();
    }
    bool isIn(CGetServiceInfo::State state)
    {
        bool in = false;
        asl->run([&] { in = info->isIn(state); });
        return in;
    }
    // The requests' letters from the first write on, a retried one once.
    std::string asked(std::size_t first = 0)
    {
        // There is one letter for each write, so the number of writes so far can serve as the
        // start.
        std::string letters = left.letters().substr(first);
        // Only equal neighbours are merged: "BBBEH" becomes "BEH", while a letter asked again
        // later in the run stays visible.
        letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
        return letters;
    }
    // The command's own Info lines, in order.
    std::vector<std::string> steps()
    {
        // The link and its queries trace at Info too; only lines in this set are kept, so a new
        // state's line must be added here to be seen.
        static const std::set<std::string> own = {
            "versionsIdle", "gettingVersions", "gettingNumbers", "gettingBootloaderVersion",
            "gettingApplicationVersion", "gettingHardwareVersion", "gettingChassisNumber",
            "gettingSerialNumber", "gettingProductionDate", "sendCommandDone",
            "CGetServiceInfo::startPolling 50 ms", "CGetServiceInfo::stopPolling"};
        std::vector<std::string> texts;
        for (const std::string& line : traced(TCSI::Level::Info)) {
            if (own.count(line) != 0) texts.push_back(line);
        }
        return texts;
    }

    KmtLink* kmt = nullptr;
    CGetServiceInfo* info = nullptr;
    testing_support::StepOutcome started;
};

TEST_F(GetServiceInfoTest, TheVersionsThenAfterAPauseTheNumbersAreAskedAndOneDoneEndsTheRun)
{
    left.setAnswer(identifyingFoot);
    EXPECT_EQ(query(), "done");
    // Six queries end during the run, yet the client hears only of the whole.
    EXPECT_EQ(client.reports().size(), 1U);
    EXPECT_EQ(asked(), "BEHCND");
    // The inner state's line comes before that of "gettingVersions", which encloses it. Polling
    // starts and stops between the two groups: that is the pause before the numbers.
    EXPECT_EQ(steps(), (std::vector<std::string>{
                           "versionsIdle", "gettingBootloaderVersion", "gettingVersions", "gettingApplicationVersion",
                           "gettingHardwareVersion", "gettingNumbers", "CGetServiceInfo::startPolling 50 ms",
                           "CGetServiceInfo::stopPolling", "gettingChassisNumber", "gettingSerialNumber",
                           "gettingProductionDate", "sendCommandDone", "versionsIdle"}));
    EXPECT_TRUE(isIn(CGetServiceInfo::kIdle));
    EXPECT_EQ(started.failed, 0);
}

TEST_F(GetServiceInfoTest, TheFirstQueryThatGetsNoAnswerEndsTheRunWithOneFailure)
{
    // All six runs use the same command, so from the second on each also shows that it can start
    // again out of its failed state.
    for (const char silent : std::string("BEHCND")) {
        SCOPED_TRACE(std::string(1, silent));
        const std::size_t first = left.writes().size();
        // The letter is copied into the handler, which stays installed after this turn of the
        // loop.
        left.setAnswer([silent](const Bytes& request) { return request[0] == silent ? Bytes{} : identifyingFoot(request); });
        const std::size_t reports = client.reports().size();
        EXPECT_EQ(query(), "failed");
        EXPECT_EQ(client.reports().size(), reports + 1);
        const std::string all = "BEHCND";
        // The run stops at the silent query: for 'H' at index 2 the first three letters, "BEH",
        // are expected.
        EXPECT_EQ(asked(first), all.substr(0, all.find(silent) + 1));
        EXPECT_TRUE(isIn(CGetServiceInfo::kSendingCommandFailed));
    }
    // One line for each of the six runs; the retries of a silent query add none.
    EXPECT_EQ(count(TCSI::Level::Error, "KMT-Command execution command CGetServiceInfo failed."), 6U);
}

}  // namespace
