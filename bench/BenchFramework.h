// What every benchmark system stands on: the OS service (installed once per process), a
// temporary data folder with its file-access factory, the framework on the message package's
// 10 ms tick and the thread manager.
// Made first and ended last by the benchmark's own system, which derives from it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "framework/OXF/OXF.h"
#include "framework/THM/CThreadMgr.h"
#include "messaging/MSGI/CMyTimerFactory.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "OSService.h"

class BenchFramework {
public:
    BenchFramework()
    {
        ensureOSService();
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-bench-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(m_root));
        // The tick that also drives the message timers; init takes the factory once, so it is
        // offered again for every run.
        OXF::setTickTimerFactory(&MSGI::CMyTimerFactory::instance());
        OXF::init(10, 100, true);
        THM::CThreadMgr::create();
    }
    ~BenchFramework()
    {
        THM::CThreadMgr::destroy();
        OXF::cleanup();
        FSAI::IAbstractFactory::deleteInstance();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    BenchFramework(const BenchFramework&) = delete;
    BenchFramework& operator=(const BenchFramework&) = delete;

    // The data root of the file-access factory.
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};
