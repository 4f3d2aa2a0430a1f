// The tools server of one embroidery layer-mode group: while the embroidery layer mode is one
// of its modes, it reports its item fulfilled when the mounted presser foot, stitch plate and
// needle each equal their recommendation or stand in its list of alternatives; otherwise
// unfulfilled, asking for the user's confirmation. In other modes it reports nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/CCV/ConditionServers.h"

namespace CCV {

class CEmbroideryToolsServer : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                               public CConditionServer {
public:
    CEmbroideryToolsServer(std::int32_t item, std::vector<std::int32_t> layerModes);
    ~CEmbroideryToolsServer() override;

    bool isModeListed(std::int32_t mode) const;
    // For the presser-foot, stitch-plate and needle name (another id is a failed check): the
    // tool equals its recommendation or is one of its alternatives.
    bool isToolSuitable(std::int32_t toolId) const;
    bool isAlternative(std::int32_t toolId) const;

    void receive(const PARI::CMsgPARParameterChanged& message) override;

private:
    std::int32_t m_item;
    std::vector<std::int32_t> m_layerModes;
};

}  // namespace CCV
