// Where the thread manager's configuration comes from. The manager knows the items it needs,
// not the file they are stored in: the program hands it a reader when it creates the manager.
#pragma once

#include <map>
#include <string>

namespace THM {

class CConfigurationItem;

class IConfigurationReader {
public:
    virtual ~IConfigurationReader() = default;
    // Fills the map (owner name -> item, given to the map's holder) from the stored
    // configuration. True when one was read, also one that read only in part; false when there
    // is none to read.
    virtual bool read(std::map<std::string, CConfigurationItem*>& configuration) = 0;
};

}  // namespace THM
