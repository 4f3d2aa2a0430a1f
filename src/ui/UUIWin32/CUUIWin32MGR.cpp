/*
 * Ties the audio driver and the host window's loop to the subsystem steps, passing the window work
 * on to the window thread object.
 */
#include "ui/UUIWin32/CUUIWin32MGR.h"

#include "framework/THMI/IWinThread.h"
#include "ui/UUII/CUUIWinThread.h"
#include "ui/UUIWin32/CAudioOutputDriver.h"
#include "ui/UUIWin32/CWinMsgAdapter.h"

namespace UUIWin32 {

CUUIWin32MGR::CUUIWin32MGR() = default;

CUUIWin32MGR::~CUUIWin32MGR() = default;

OXF::OMThread* CUUIWin32MGR::getWinThread()
{
    THMI::IWinThread* holder = THMI::IWinThread::findInstance();
    return holder ? holder->getWindowThread() : nullptr;
}

void CUUIWin32MGR::doInitialize(TokenPtr token)
{
    // A repeated initialise keeps the driver that is already there.
    if (m_audio == nullptr) m_audio = std::make_unique<CAudioOutputDriver>();
    // The token goes along with the adapter, so this step does not confirm itself here.
    UUII::CUUIWinThread::getInstance()->startWinLoop(new CWinMsgAdapter, token);
}

void CUUIWin32MGR::doPrepareTerminate(TokenPtr token)
{
    UUII::CUUIWinThread::getInstance()->prepareTerminateWinLoop(token);
}

void CUUIWin32MGR::doTerminate()
{
    UUII::CUUIWinThread::getInstance()->terminateWinLoop();
    // Released only after the call that ends the window loop.
    m_audio.reset();
}

}  // namespace UUIWin32
