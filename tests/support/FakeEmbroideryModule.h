// A scripted stand-in for the embroidery module: it receives every order of the embroidery
// screens and notes it in a journal, and answers a hoop detection with the hoop status it was
// given (none until one is given). Journal entries read
//   "DetectHoop"  "MoveHoopToPosition x,y"  "MoveToDefinedPosition id"
//   "MoveHoopToPositionAndSetStitchIndex x,y,index"  "RunningIsAllowed 0|1"
//   "StitchData n" (n stitches, "StitchData -" when empty)  "CalibrateModule"
// Build it on a thread that the thread manager knows; orders arrive on that thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/EBYI/ModuleMessages.h"

namespace testing_support {

class FakeEmbroideryModule : public EBYI::CMsgEBYDetectHoop::CMsgEBYDetectHoopReceiver,
                             public EBYI::CMsgEBYMoveHoopToPosition::CMsgEBYMoveHoopToPositionReceiver,
                             public EBYI::CMsgEBYMoveToDefinedPosition::CMsgEBYMoveToDefinedPositionReceiver,
                             public EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexReceiver,
                             public EBYI::CMsgEBYRunningIsAllowed::CMsgEBYRunningIsAllowedReceiver,
                             public EBYI::CMsgEBYStitchData::CMsgEBYStitchDataReceiver,
                             public EBYI::CMsgEBYCalibrateModule::CMsgEBYCalibrateModuleReceiver,
                             public EBYI::CMsgEBYHoopStatus::CMsgEBYHoopStatusSender {
public:
    struct Status {
        std::int32_t hoopType;
        std::int32_t movingStatus;
        std::int32_t x;
        std::int32_t y;
        bool xSensorOk;
        bool ySensorOk;
    };

    // The answer to the next detections (none: detections go unanswered).
    void answerDetectionWith(std::optional<Status> status)
    {
        std::lock_guard lock(m_mutex);
        m_answer = status;
    }
    // Sends a hoop status now, as the module would on its own.
    void report(const Status& s) { EBYI::CMsgEBYHoopStatus::CMsgEBYHoopStatusSender::send(s.hoopType, s.movingStatus, s.x, s.y, s.xSensorOk, s.ySensorOk); }

    std::vector<std::string> journal()
    {
        std::lock_guard lock(m_mutex);
        return m_journal;
    }
    std::vector<std::string> takeJournal()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> all;
        all.swap(m_journal);
        return all;
    }

    // The stitch data of the last CMsgEBYStitchData, or null.
    MMU::CRcPtr<EBYI::CEBYStitches> lastStitchData()
    {
        std::lock_guard lock(m_mutex);
        return m_lastStitchData;
    }

private:
    void receive(const EBYI::CMsgEBYDetectHoop&) override
    {
        std::optional<Status> answer;
        {
            std::lock_guard lock(m_mutex);
            m_journal.emplace_back("DetectHoop");
            answer = m_answer;
        }
        if (answer) report(*answer);
    }
    void receive(const EBYI::CMsgEBYMoveHoopToPosition& m) override
    {
        note("MoveHoopToPosition " + std::to_string(m.getPositionX()) + "," + std::to_string(m.getPositionY()));
    }
    void receive(const EBYI::CMsgEBYMoveToDefinedPosition& m) override { note("MoveToDefinedPosition " + std::to_string(m.getPositionId())); }
    void receive(const EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex& m) override
    {
        note("MoveHoopToPositionAndSetStitchIndex " + std::to_string(m.getPositionX()) + "," + std::to_string(m.getPositionY()) + "," +
             std::to_string(m.getStitchIndex()));
    }
    void receive(const EBYI::CMsgEBYRunningIsAllowed& m) override { note(std::string("RunningIsAllowed ") + (m.getIsAllowed() ? "1" : "0")); }
    void receive(const EBYI::CMsgEBYStitchData& m) override
    {
        const auto& data = m.getStitchData();
        note(data.isNull() ? std::string("StitchData -") : "StitchData " + std::to_string(data->getStitchCount()));
        std::lock_guard lock(m_mutex);
        m_lastStitchData = data;
    }
    void receive(const EBYI::CMsgEBYCalibrateModule&) override { note("CalibrateModule"); }

    void note(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_journal.push_back(std::move(entry));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_journal;
    std::optional<Status> m_answer;
    MMU::CRcPtr<EBYI::CEBYStitches> m_lastStitchData;
};

}  // namespace testing_support
