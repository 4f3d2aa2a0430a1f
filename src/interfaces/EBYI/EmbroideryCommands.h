// The embroidery script commands:
//
//   CCmdEBYLoadDesign                 "Path" (device/folders/file): opens the design file on the
//                                     device and hands it to the embroidery screens.
//   CCmdEBYDetectHoop                 orders a hoop detection; waits 2500 ms for a hoop status
//                                     with MovingStatus 1.
//   CCmdEBYCalibrateModule            the same for a calibration, 10000 ms.
//   CCmdEBYMoveHoopToDefinedPosition  "PositionId", "MoveTimeoutMs" (0: no limit): fails on
//                                     MovingStatus 2, and without a hoop.
//   CCmdEBYMoveModuleRelative         "OffsetX", "OffsetY": moves from the last hoop status's
//                                     position; waits 2500 ms for a status.
//   CCmdEBYClearHoopStatus            "PositionX", "PositionY": sends a hoop status itself.
//   CCmdEBYGetHoopPosition            "CmdId", "PositionX", "PositionY" (variable names).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CToVariableCmd.h"
#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/MessageCommands.h"
#include "commands/CMDI/TCmdReceiver.h"
#include "framework/MMU/CRcPtr.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "persistence/PCC/ICatalogVisitor.h"
#include "persistence/SDDI/ILogicDevice.h"

namespace SDDI {
class CDeviceCatalogReader;
}

namespace EBYI {

// A sender made at its first use, on the thread that sends (the session's), so that a
// command can be made on any thread.
template <class Msg>
class TSenderOnUse {
public:
    MSGI::TMsgSender<Msg>& get()
    {
        if (m_sender == nullptr) m_sender = std::make_unique<MSGI::TMsgSender<Msg>>();
        return *m_sender;
    }

private:
    std::unique_ptr<MSGI::TMsgSender<Msg>> m_sender;
};

// Sends an order and waits for the module's next hoop status.
class CHoopStatusWaitCmd : public CMDI::ICmd {
protected:
    // Sends the order; false fails the command at once (nothing waits).
    virtual bool sendOrder() = 0;
    // The wait in milliseconds; 0 or less waits without limit.
    virtual std::int32_t waitMs() const = 0;
    // Whether the status means success.
    virtual bool isSuccess(const CMsgEBYHoopStatus& status) const = 0;

    void execute() override;
    void onTimeout() override;
    void doReset() override { m_status.unsubscribe(); }
    void doTerminate() override { m_status.unsubscribe(); }

private:
    void onStatus(const CMsgEBYHoopStatus& status);
    void finish(bool successful);

    CMDI::TCmdReceiver<CMsgEBYHoopStatus, CHoopStatusWaitCmd> m_status{*this, &CHoopStatusWaitCmd::onStatus};
};

class CCmdEBYDetectHoop : public CMDI::TCmd<CCmdEBYDetectHoop, CHoopStatusWaitCmd> {
    QEL_COMMAND(CCmdEBYDetectHoop);
    void serialize(SERI::ISerContext&) override {}

private:
    bool sendOrder() override
    {
        m_sender.get().send();
        return true;
    }
    std::int32_t waitMs() const override { return 2500; }
    bool isSuccess(const CMsgEBYHoopStatus& status) const override { return status.getMovingStatus() == 1; }

    TSenderOnUse<CMsgEBYDetectHoop> m_sender;
};

class CCmdEBYCalibrateModule : public CMDI::TCmd<CCmdEBYCalibrateModule, CHoopStatusWaitCmd> {
    QEL_COMMAND(CCmdEBYCalibrateModule);
    void serialize(SERI::ISerContext&) override {}

private:
    bool sendOrder() override
    {
        m_sender.get().send();
        return true;
    }
    std::int32_t waitMs() const override { return 10000; }
    bool isSuccess(const CMsgEBYHoopStatus& status) const override { return status.getMovingStatus() == 1; }

    TSenderOnUse<CMsgEBYCalibrateModule> m_sender;
};

class CCmdEBYMoveHoopToDefinedPosition : public CMDI::TCmd<CCmdEBYMoveHoopToDefinedPosition, CHoopStatusWaitCmd> {
    QEL_COMMAND(CCmdEBYMoveHoopToDefinedPosition);
    void serialize(SERI::ISerContext& c) override;

private:
    bool sendOrder() override;
    std::int32_t waitMs() const override { return m_moveTimeoutMs; }
    bool isSuccess(const CMsgEBYHoopStatus& status) const override { return status.getMovingStatus() != 2; }

    std::int32_t m_positionId = 0;
    std::int32_t m_moveTimeoutMs = 0;
    TSenderOnUse<CMsgEBYMoveToDefinedPosition> m_sender;
};

class CCmdEBYMoveModuleRelative : public CMDI::TCmd<CCmdEBYMoveModuleRelative, CHoopStatusWaitCmd> {
    QEL_COMMAND(CCmdEBYMoveModuleRelative);
    void serialize(SERI::ISerContext& c) override;

private:
    bool sendOrder() override;
    std::int32_t waitMs() const override { return 2500; }
    bool isSuccess(const CMsgEBYHoopStatus&) const override { return true; }

    std::int32_t m_offsetX = 0;
    std::int32_t m_offsetY = 0;
    TSenderOnUse<CMsgEBYMoveHoopToPosition> m_sender;
};

class CCmdEBYClearHoopStatus : public CMDI::TCmd<CCmdEBYClearHoopStatus> {
    QEL_COMMAND(CCmdEBYClearHoopStatus);
    void serialize(SERI::ISerContext& c) override;

private:
    void execute() override
    {
        m_sender.get().send(1, 1, m_positionX, m_positionY, false, false);
        notifySuccessful();
    }

    std::int32_t m_positionX = 0;
    std::int32_t m_positionY = 0;
    TSenderOnUse<CMsgEBYHoopStatus> m_sender;
};

class CCmdEBYGetHoopPosition : public CMDI::TCmd<CCmdEBYGetHoopPosition, CMDI::CToVariableCmd> {
    QEL_COMMAND(CCmdEBYGetHoopPosition);
    void serialize(SERI::ISerContext& c) override;

private:
    void execute() override;
    bool readValue(double&) override { return false; }

    std::int32_t m_cmdId = 0;
    std::string m_positionX;
    std::string m_positionY;
};

class CLoadDesignAnswers;

class CCmdEBYLoadDesign : public CMDI::TCmd<CCmdEBYLoadDesign>,
                          public PCC::ICatalogVisitor,
                          public PCC::IConstCatalogVisitor {
    QEL_COMMAND(CCmdEBYLoadDesign);

    CCmdEBYLoadDesign();
    // Answers that are still to come find the command gone and are dropped.
    ~CCmdEBYLoadDesign() override;
    void serialize(SERI::ISerContext& c) override;

    void visitEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry) override;
    void visitFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) override;
    void visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry) override;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override;

private:
    friend class CLoadDesignAnswers;

    void execute() override;
    void doTerminate() override { detachAnswers(); }
    void detachAnswers();
    void end(bool successful);

    void receiveDevice(SDDI::ILogicDevice* device);
    void receiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder);
    void receiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader);
    void receiveError();

    std::string m_path;
    std::string m_deviceName;
    std::string m_folderPath;
    std::string m_fileName;
    bool m_atRoot = false;
    bool m_found = false;
    bool m_ended = false;
    MMU::CRcPtr<SDDI::ILogicDevice> m_device;
    MMU::CRcPtrConst<PCC::CCatalogEntry> m_entry;
    CLoadDesignAnswers* m_answers = nullptr;
};

}  // namespace EBYI
