// The stand-in for an expression type of the namespace file whose class is not built yet: it
// reads its entries like every expression, and its resolve refuses it with a clear report, so
// that a file using the type is refused instead of running with a part missing.
#pragma once

#include "emulator/PFE/CExpression.h"

namespace PFE {

class CPendingExpression : public CExpression {
public:
    // The name must live as long as the expression (a name of the factory's table).
    explicit CPendingExpression(const char* typeName) : m_typeName(typeName) {}

    const char* getName() const override { return m_typeName; }
    void resolve() override;
    double compute() override { return 0.0; }

private:
    const char* m_typeName;
};

}  // namespace PFE
