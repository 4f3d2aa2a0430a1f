// A benchmark system with a display thread "UI" of the thread manager and messaging, made once
// for the program and kept (the runner may still finish its event after a run).
#pragma once

#include <memory>

#include "framework/THM/CThreadMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "BenchFramework.h"
#include "BenchOwner.h"
#include "OnThread.h"

class DisplayThreadSystem : public BenchFramework {
public:
    static DisplayThreadSystem& instance()
    {
        static DisplayThreadSystem* system = new DisplayThreadSystem;
        return *system;
    }

    BenchOwner owner{"UI"};
    std::unique_ptr<OnThread> ui;

private:
    DisplayThreadSystem()
    {
        THM::CThreadMgr::instance().registerThreadOwner(&owner);
        ui = std::make_unique<OnThread>(owner.getThread());
        MSGI::IMsgChannel::startMessaging();
    }
};
