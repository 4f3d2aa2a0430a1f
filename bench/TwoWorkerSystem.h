// A benchmark system of two worker threads "A" and "B" of the thread manager, each with a way
// to run code on it, and messaging started for the run.
#pragma once

#include "framework/THM/CThreadMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "BenchFramework.h"
#include "BenchOwner.h"
#include "OnThread.h"

class TwoWorkerSystem : public BenchFramework {
public:
    TwoWorkerSystem()
    {
        THM::CThreadMgr::instance().registerThreadOwner(&a);
        THM::CThreadMgr::instance().registerThreadOwner(&b);
        onA = new OnThread(a.getThread());
        onB = new OnThread(b.getThread());
        MSGI::IMsgChannel::startMessaging();
    }
    ~TwoWorkerSystem()
    {
        MSGI::IMsgChannel::resetMessaging();
        THM::CThreadMgr::instance().unregisterThreadOwner(&a);
        THM::CThreadMgr::instance().unregisterThreadOwner(&b);
        delete onA;
        delete onB;
    }

    BenchOwner a{"A"};
    BenchOwner b{"B"};
    OnThread* onA = nullptr;
    OnThread* onB = nullptr;
};
