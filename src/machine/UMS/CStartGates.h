// The gates between a move request and the motor, owned by the position controller and run
// on its thread:
//
//   CDisableStartManager           the drive's side of the start-disable protocol: whether some
//                                  party disables starts (CMsgUMSDisableStart), whether a start
//                                  was let through; every disable is answered with
//                                  CMsgUMSDisableStartResult (State 1 while a move is in
//                                  progress, 0 while the drive stands).
//   CImmediatelyBeforeStartControl asks every connected party right before a start
//                                  (CMsgUMSImmediatelyBeforeStart) and passes the answer on to
//                                  the position controller.
//   CUSSControl                    switches the upper-shaft security on for a move
//                                  (CMsgUSSSet), only while the security reports itself armed,
//                                  and off after it unless the move asked to keep it on.
#pragma once

#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"

namespace UMS {

class CPositionController;

class CDisableStartManager : public UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartReceiver,
                             public UMSI::CMsgUMSDisableStartResult::CMsgUMSDisableStartResultSender {
public:
    // Whether starts are disabled; when not, the start counts as let through.
    bool checkStart();
    void clearStarted() { m_started = false; }
    bool isDisabled() const { return m_disabled; }
    bool isStarted() const { return m_started; }

    void receive(const UMSI::CMsgUMSDisableStart& message) override;

private:
    bool m_disabled = false;
    bool m_started = false;
};

class CImmediatelyBeforeStartControl
    : public UMSI::CMsgUMSImmediatelyBeforeStartOk::CMsgUMSImmediatelyBeforeStartOkReceiver,
      public UMSI::CMsgUMSImmediatelyBeforeStartFailed::CMsgUMSImmediatelyBeforeStartFailedReceiver,
      public UMSI::CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartSender {
public:
    explicit CImmediatelyBeforeStartControl(CPositionController& controller) : m_controller(controller) {}

    void requestStart();
    void onStartOk();
    void onStartFailed();

    void receive(const UMSI::CMsgUMSImmediatelyBeforeStartOk& message) override;
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStartFailed& message) override;

private:
    CPositionController& m_controller;
};

class CUSSControl : public USSI::CMsgUSSSet::CMsgUSSSetSender {
public:
    // With the security armed: keeps the flag, switches it on once; true. Otherwise switches
    // it off, forgets the flag and answers false.
    bool activate(bool keep);
    // Switches the security off unless the last activation asked to keep it on.
    void release();
    bool isActivated() const { return m_activated; }
    bool isKept() const { return m_keep; }

private:
    bool m_activated = false;
    bool m_keep = false;
};

}  // namespace UMS
