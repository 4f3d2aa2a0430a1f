/*
 * Builds the condition servers in the constructor, simple boolean ones from a table and the others
 * one by one, and keeps them in a single owning vector. The servers then work on their own:
 * nothing here calls them again, and they live as long as this object.
 */
#include "commands/CCV/CCVCommonConditionServer.h"

#include "commands/CCV/CEmbroideryToolsServer.h"
#include "commands/CCV/CNeedleZServer.h"
#include "commands/CCV/ConditionParameters.h"
#include "commands/CCV/ConditionServers.h"
#include "messaging/MSGI/IMsgReceiver.h"

namespace CCV {

namespace {

// A boolean parameter, the value that fulfils the item, and the delay of a violation.
struct CParamServerLine {
    std::int32_t parameterId;
    bool expected;
    std::int32_t item;
    std::uint32_t delayMs;
};

// Each row serves one item, so a parameter whose two values both matter takes two rows:
// FeedDogIsUp true fulfils item 20 and false fulfils item 19.
constexpr CParamServerLine kParamServers[] = {
    {ParamId::FeedDogIsUp, true, 20, 0},            {ParamId::FeedDogIsUp, false, 19, 0},
    {ParamId::PresserFootIsUp, true, 24, 0},        {ParamId::PresserFootIsUp, false, 23, 600},
    {ParamId::KmtPresserFootInstalled, true, 3, 0}, {ParamId::UpperFeedIsActivated, true, 55, 0},
    {ParamId::UpperFeedIsActivated, false, 54, 0},  {ParamId::ThreadlessStitching, true, 65, 0},
    {ParamId::ThreadlessStitching, false, 66, 0},
};

}  // namespace

CCVCommonConditionServer::CCVCommonConditionServer()
{
    for (const CParamServerLine& line : kParamServers) {
        m_servers.push_back(MSGI::makeWhole<CParamServer>(line.parameterId, line.expected, line.item, line.delayMs));
    }
    m_servers.push_back(MSGI::makeWhole<CNeedleZServer>(true));
    // The mode lists do not overlap, so at most one of these servers reports for a layer mode: 3
    // goes to item 58, 21 to item 57, and 10 to none.
    m_servers.push_back(MSGI::makeWhole<CEmbroideryToolsServer>(62, std::vector<std::int32_t>{0}));
    m_servers.push_back(MSGI::makeWhole<CEmbroideryToolsServer>(57, std::vector<std::int32_t>{21}));
    m_servers.push_back(MSGI::makeWhole<CEmbroideryToolsServer>(58, std::vector<std::int32_t>{1, 2, 3, 4}));
    m_servers.push_back(MSGI::makeWhole<CEmbroideryToolsServer>(59, std::vector<std::int32_t>{6, 7, 8, 9}));
    m_servers.push_back(MSGI::makeWhole<CEmbroideryToolsServer>(60, std::vector<std::int32_t>{5}));
    m_servers.push_back(MSGI::makeWhole<CEmbroideryToolsServer>(61, std::vector<std::int32_t>{20}));
    m_servers.push_back(MSGI::makeWhole<CTestConditionServer>(ParamId::PresserFootName, 16, kNoSewingFootName));
}

// Defined here because the header only declares CConditionServer, and unique_ptr needs the
// complete type to delete it.
CCVCommonConditionServer::~CCVCommonConditionServer() = default;

}  // namespace CCV
