// The fixture of the drive's script commands: the command-test framework with the stand-in
// drive on a thread "Drive", the drive's class-wide states reset around each test, and
// helpers to run a script while the drive answers.
#pragma once

#include "commands/CommandTesting.h"

#include <functional>
#include <string>

#include "DriveDouble.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace drive_testing {

using namespace command_testing;
using window_testing::Journal;


class DriveCommandTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        resetStates();
        driveRunner = &make<thread_manager_testing::OnThread>(registered("Drive").getThread());
        // The drive answers on its own thread: no tick comes before it has.
        settledWith = driveRunner;
        onDrive([&] {
            drive = new DriveDouble(&heard);
            parameters = new PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender;
        });
    }
    void TearDown() override
    {
        onScriptThread([] { CMDI::CCmdExecuter::deleteAllOnCallingThread(); });
        onDrive([&] {
            delete drive;
            delete parameters;
        });
        resetStates();
        settledWith = nullptr;
        CommandTest::TearDown();
    }
    static void resetStates()
    {
        UMSI::CMsgUMSDriveState::resetLastState();
        UMSI::CMsgUMSDisableStart::resetDisabling();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
    }
    void onDrive(std::function<void()> action) { ASSERT_TRUE(driveRunner->run(std::move(action))); }
    // Lets the drive and the script thread take what their events lead to.
    void settleAll()
    {
        for (int i = 0; i < 3; ++i) {
            onDrive([] {});
            settle();
        }
    }
    void fromDrive(std::function<void(DriveDouble&)> action)
    {
        onDrive([&] { action(*drive); });
        settleAll();
    }
    void announce(std::int32_t id, std::int32_t value)
    {
        onDrive([&] { parameters->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value)))); });
    }
    // Starts the script; the executer deletes itself at the end.
    void begin(const std::string& text, RecordingClient& client)
    {
        bool good = false;
        CMDI::CCmdExecuter* executer = loaded(text, &good);
        ASSERT_TRUE(good) << text;
        onScriptThread([&] { executer->execute(&client, true); });
        settleAll();
    }
    // Ticks until the client heard the end (at most the limit); the ticks taken.
    int finish(RecordingClient& client, int maxTicks = 200)
    {
        int ticks = 0;
        while (client.heard().empty() && ticks < maxTicks) {
            tick();
            settleAll();
            ++ticks;
        }
        return ticks;
    }
    bool traced(const std::string& text)
    {
        for (const std::string& t : lines.texts("CMDI")) {
            if (t.find(text) != std::string::npos) return true;
        }
        return false;
    }

    thread_manager_testing::OnThread* driveRunner = nullptr;
    DriveDouble* drive = nullptr;
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender* parameters = nullptr;
    Journal heard;
};

}  // namespace drive_testing
