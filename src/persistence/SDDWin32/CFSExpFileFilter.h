// Which files a folder device lists: a filter admits a file by its name (folders are always
// listed). CFSExpFileFilter admits the embroidery designs, ".exp" and ".dst", in any case.
#pragma once

#include <string>

namespace SDDWin32 {

class IFileFilter {
public:
    virtual ~IFileFilter();
    virtual bool admits(const std::string& fileName) const = 0;
};

class CFSExpFileFilter : public IFileFilter {
public:
    bool admits(const std::string& fileName) const override;
};

}  // namespace SDDWin32
