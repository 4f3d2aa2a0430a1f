// A party that wants the text lines of an abort or a fatal error; at most one is registered
// with the exception manager.
#pragma once

#include <string>
#include <vector>

namespace EXMI {

class IFatalErrorListener {
public:
    virtual ~IFatalErrorListener();
    virtual void report(const std::vector<std::string>& messageLines) = 0;
};

}  // namespace EXMI
