// The fatal report of an allocation that cannot be served: a failed internal check.
// The text names the allocation; it is not shown.
#pragma once

namespace MMU {

class CBadAlloc {
public:
    [[noreturn]] explicit CBadAlloc(const char* text);
};

}  // namespace MMU
