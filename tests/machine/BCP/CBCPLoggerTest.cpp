// The accessory link's data log: what switching it on and off through the parameter 696
// writes to the memory card, the columns the machine's messages set, the comments the link
// adds, and the files it leaves alone.
#include <gtest/gtest.h>

#include <sstream>

#include "BcpTesting.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "machine/BCP/CBCPLogger.h"

using namespace bcp_testing;
using BCP::CBCPLogger;

namespace {

// The rows below give their values in this order, separated by tabs, with the comment last.
const std::string kHeader = "Time\tUSSSet\tUSSStat\tDrStat\tRPM\tFootPos\tThreadTension\tComment\r\n";

// The announcements of the logging parameter, in order.
class LoggingAnnouncements : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    // Subscribes to the logging parameter alone, so changes of the speed or other parameters do
    // not get into the list.
    LoggingAnnouncements() { subscribe(CBCPLogger::logDataId, true); }
    void receive(const PARI::CMsgPARParameterChanged& m) override
    {
        // The messages arrive on tst while the test body calls values(), so both sides take the
        // lock.
        std::lock_guard guard(m_mutex);
        m_values.push_back(m.getParameter()->getValue(PARI::CParameter::Temp, true)->getLong());
    }
    std::vector<std::int32_t> values()
    {
        std::lock_guard guard(m_mutex);
        return m_values;
    }

private:
    std::mutex m_mutex;
    std::vector<std::int32_t> m_values;
};

// The tests act through messages, as the machine and the accessory would, and then read the files
// on the memory card. Since SetUp starts the link, a test begins with logging off and file number
// 1.
class CBCPLoggerTest : public BcpTest {
protected:
    void SetUp() override
    {
        BcpTest::SetUp();
        // Must exist before start(), or the 0 announced at the start would be missed.
        announcements = &makeOn<LoggingAnnouncements>(tst);
        start();
    }
    // A change request of the id, as the accessory, a script or the PC would send it.
    template <class T>
    void request(std::int32_t id, T value)
    {
        // The type of the value goes into the variant as it is: numbers are passed as
        // std::int32_t, and a string makes a request without a number.
        tst.run([&] {
            PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender sender;
            sender.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value))));
        });
        settle();
    }
    void logging(std::int32_t on) { request(CBCPLogger::logDataId, on); }
    void drive(std::int32_t state)
    {
        tst.run([&] {
            UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender sender;
            sender.send(state);
        });
        settle();
    }
    // Reads the file as a whole, line ends included, so a test can compare it with the bare
    // header.
    std::string file(int number) { return testing_support::readFile(root / "PC_CARD" / ("BCPLog" + std::to_string(number) + ".txt")); }
    // The lines after the header.
    std::vector<std::string> rows(int number)
    {
        std::vector<std::string> kept;
        std::istringstream text(file(number));
        std::string line;
        // Drops the header. getline cuts at "\n" and leaves the "\r", which is why the expected
        // rows end in "\r".
        std::getline(text, line);
        while (std::getline(text, line)) kept.push_back(line);
        return kept;
    }
    // The number the next log will get, so 2 once BCPLog1.txt is done.
    std::int32_t fileNumber()
    {
        std::int32_t number = 0;
        onBcp([&] { number = manager->getLogger()->getFileNumber(); });
        return number;
    }

    LoggingAnnouncements* announcements = nullptr;
};

}  // namespace

TEST_F(CBCPLoggerTest, ALogHoldsTheLinesBetweenOnAndOffWithTheTimeInTenthsOfASecond)
{
    // Logging reads off from the start: the logger announces it.
    EXPECT_EQ(announcements->values(), (std::vector<std::int32_t>{0}));
    logging(1);
    drive(1);
    advance(500);
    drive(2);  // neither stopped nor running: no line
    drive(0);
    advance(1000);
    logging(0);
    EXPECT_EQ(announcements->values(), (std::vector<std::int32_t>{0, 1, 0}));
    const std::string text = file(1);
    ASSERT_EQ(text.rfind(kHeader, 0), 0u) << text;
    // The first row falls on time 0; 500 ms later, at one tick per 100 ms, the second has time 5.
    // The last 1000 ms bring no message and so no row: time alone writes nothing.
    EXPECT_EQ(rows(1), (std::vector<std::string>{"0\t0\t0\t1\t0\t0\t0.00\tDrive running\r", "5\t0\t0\t0\t0\t0\t0.00\tDrive stopped\r"}));
    EXPECT_EQ(fileNumber(), 2);
    EXPECT_FALSE(std::filesystem::exists(root / "PC_CARD" / "BCPLog2.txt"));
}

TEST_F(CBCPLoggerTest, TheColumnsFollowTheMachineAlsoWhileLoggingIsOff)
{
    // All of these arrive before logging(1), yet the first row must show them. If the logger
    // listened only while logging, its columns would begin at zero.
    tst.run([] {
        USSI::CMsgUSSSet::CMsgUSSSetSender set;
        set.send(true);
        USSI::CMsgUSSState::CMsgUSSStateSender state;
        state.send(true);
    });
    request(CBCPLogger::speedId, std::int32_t(700));
    announce(CBCPLogger::presserFootUpId, true);
    announce(CBCPLogger::threadTensionId, 3.5f);
    logging(1);
    drive(1);
    tst.run([] {
        USSI::CMsgUSSState::CMsgUSSStateSender state;
        state.send(false);
    });
    settle();
    logging(0);
    // The second state message writes a row of its own and changes only the USSStat column. Both
    // rows have time 0 because the clock is not stepped.
    EXPECT_EQ(rows(1), (std::vector<std::string>{"0\t1\t1\t1\t700\t1\t3.50\tDrive running\r",
                                                 "0\t1\t0\t1\t700\t1\t3.50\tUSS is inactive\r"}));
}

TEST_F(CBCPLoggerTest, SwitchingOffWithoutOnWritesTheHeaderOnlyAndTheNextFileIsTheNextNumber)
{
    // A switch-off closes a file even when nothing was switched on, so two of them use up the
    // numbers 1 and 2.
    logging(0);
    logging(0);
    EXPECT_EQ(file(1), kHeader);
    EXPECT_EQ(file(2), kHeader);
    EXPECT_EQ(fileNumber(), 3);
}

TEST_F(CBCPLoggerTest, ASecondOnLeavesTheTickAsItRuns)
{
    logging(1);
    // If this started a second tick, the row after 1000 ms would show 20 instead of 10.
    logging(1);
    advance(1000);
    drive(1);
    logging(0);
    // One tick every 100 ms, not two.
    EXPECT_EQ(rows(1), (std::vector<std::string>{"10\t0\t0\t1\t0\t0\t0.00\tDrive running\r"}));
}

TEST_F(CBCPLoggerTest, AnEarlierLogIsNotOverwritten)
{
    // With 1 and 2 taken, the log goes to 3 and the number moves on to 4.
    testing_support::writeFile(root / "PC_CARD" / "BCPLog1.txt", "from an earlier run");
    testing_support::writeFile(root / "PC_CARD" / "BCPLog2.txt", "from an earlier run");
    logging(1);
    logging(0);
    EXPECT_EQ(file(1), "from an earlier run");
    EXPECT_EQ(file(3), kHeader);
    EXPECT_EQ(fileNumber(), 4);
}

TEST_F(CBCPLoggerTest, TheLinkAddsItsCommentsAndALongOneIsCut)
{
    logging(1);
    tst.run([] {
        BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedSender sender;
        sender.send(std::string("lmv"), true);
    });
    settle();
    // The connection message does not touch the line, which takes in bytes from its first ping on;
    // the requests below need that.
    advance(1000);
    send(spRequest(1, 0, idBytes(0)));
    // The part before the colon names the archive, giving testscripts.zip, and the 240 letters
    // push the row beyond the longest line allowed.
    const std::string longName = "test:" + std::string(240, 'n');
    send(spRequest(2, 2, textBytes(longName)));
    tst.run([] {
        BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedSender sender;
        sender.send(std::string("lmv"), false);
    });
    settle();
    logging(0);
    const std::vector<std::string> lines = rows(1);
    ASSERT_EQ(lines.size(), 4u) << file(1);
    // The comment is the last column, so it starts after the last tab.
    EXPECT_EQ(lines[0].substr(lines[0].rfind('\t') + 1), "Lomvara Start\r");
    EXPECT_EQ(lines[1].substr(lines[1].rfind('\t') + 1), "Read Statusflags\r");
    EXPECT_EQ(lines[2].size() + 1, CBCPLogger::maxLineLength);  // the line without its "\n"
    EXPECT_EQ(lines[2].substr(lines[2].rfind('\t') + 1, 26), "testscripts.zip|nnnnnnnnnn");
    EXPECT_EQ(lines[3].substr(lines[3].rfind('\t') + 1), "Lomvara Stop\r");
}

TEST_F(CBCPLoggerTest, ALogThatCannotBeWrittenIsAnErrorAndTheNumberAdvances)
{
    // A plain file in place of the folder makes creating the log fail. The number still advances,
    // so the next log does not try the same name.
    std::filesystem::remove_all(root / "PC_CARD");
    testing_support::writeFile(root / "PC_CARD", "not a folder");
    logging(1);
    drive(1);
    logging(0);
    EXPECT_TRUE(hasLine("BCP", "2 Failed to create LogFile: PC_CARD\\BCPLog1.txt"));
    EXPECT_EQ(fileNumber(), 2);
}

TEST_F(CBCPLoggerTest, ARequestWithoutANumberChangesNothing)
{
    // The text is not taken as "on": no announcement follows the 0 of the start, and the drive
    // message finds logging off.
    request(CBCPLogger::logDataId, std::string("on"));
    request(CBCPLogger::speedId, std::string("fast"));
    drive(1);
    EXPECT_EQ(announcements->values(), (std::vector<std::int32_t>{0}));
    EXPECT_FALSE(std::filesystem::exists(root / "PC_CARD" / "BCPLog1.txt"));
}
