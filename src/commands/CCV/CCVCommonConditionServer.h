// Creates and owns the package's condition servers: the parameter servers of the feed dog,
// presser foot, KMT foot, upper feed and threadless stitching, the needle position server,
// the tools servers of the embroidery layer-mode groups and the sewing-foot text server.
#pragma once

#include <memory>
#include <vector>

namespace CCV {

class CConditionServer;

class CCVCommonConditionServer {
public:
    // On the condition manager's thread; the servers report their first states now.
    CCVCommonConditionServer();
    ~CCVCommonConditionServer();
    CCVCommonConditionServer(const CCVCommonConditionServer&) = delete;
    CCVCommonConditionServer& operator=(const CCVCommonConditionServer&) = delete;

    std::size_t size() const { return m_servers.size(); }

private:
    std::vector<std::unique_ptr<CConditionServer>> m_servers;
};

}  // namespace CCV
