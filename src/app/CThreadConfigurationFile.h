// The thread manager's configuration as the program stores it: "ThreadOwnerData.xml" in the
// XMLENV dialect, found through the file-access layer by its name alone. A missing or empty
// file is no configuration; one that does not read gives what was read before the fault. Its
// warnings go to the thread manager's channel.
//
//     MAIN::CThreadConfigurationFile file;
//     THM::CThreadMgr::create(&file);
#pragma once

#include "framework/THM/IConfigurationReader.h"

namespace MAIN {

class CThreadConfigurationFile : public THM::IConfigurationReader {
public:
    // The folder the file is opened in; on drive "V:" a name is looked up by itself.
    static constexpr const char* folder = "V:\\THM";

    bool read(std::map<std::string, THM::CConfigurationItem*>& configuration) override;
};

}  // namespace MAIN
