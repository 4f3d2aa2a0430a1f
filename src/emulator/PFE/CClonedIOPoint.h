// A second name for an emulated point: registers the point of the top-level expression that
// "CloneOf" (Text) names under its own "PointId" (Text) with the I/O-point manager. Its value
// is always 0. A clone may not copy another clone, and no reference may name a clone.
#pragma once

#include <string>

#include "emulator/PFE/CExpression.h"

namespace PFE {

class CClonedIOPoint : public CExpression {
    QEL_EXPRESSION_TYPE("ClonedIOPoint");
    // Withdraws its own name when it registered one.
    ~CClonedIOPoint() override;

    void resolve() override;
    double compute() override { return 0.0; }
    // The source's point id once resolved; a placeholder before, so that a clone is never
    // taken for a plain expression.
    std::string getCloneOf() const override { return m_sourcePointId; }
    // The source point under the own name, then the nested expressions. A source point that is
    // not registered, or an own name that is taken already, is reported and left out.
    void registerPoints() override;

private:
    std::string m_pointId;
    std::string m_sourceName;
    std::string m_sourcePointId = "abc";
    bool m_registered = false;
};

}  // namespace PFE
