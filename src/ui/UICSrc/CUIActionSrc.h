// The service screens' test and mode buttons: each action posts one application-bus message
// with the number it was made with, whatever value it is run with, and posts the number
// unchanged:
//
//   CUIActionSrcCommand   "MsgSrcCommand" (kind 7), Command: 0 start, 1 step, 2 stop
//   CUIActionSrcMode      "MsgEnterServiceMode" (kind 17), SubMode
//   CUIActionPTMode       "MsgEnterProductionTestMode" (kind 18), SubMode
//
// A thing: create takes a reference to the action, terminate gives it back; connect fails,
// with the FatalError line "CUIActionSrc: no MSBI::IMsgBusMGR available!" on "UICSrc", while
// the bus is missing.
#pragma once

#include <cstdint>

#include "ui/UICUtil/CUIActionMsg.h"

namespace UICSrc {

class CUIActionSrc : public UICUtil::CUIActionMsg {
public:
    bool connect() override;
};

class CUIActionSrcCommand : public CUIActionSrc {
public:
    explicit CUIActionSrcCommand(std::int32_t command) : m_command(command) {}
    void execute(float value) override;
    using CUIActionSrc::execute;

private:
    std::int32_t m_command;
};

class CUIActionSrcMode : public CUIActionSrc {
public:
    explicit CUIActionSrcMode(std::int32_t subMode) : m_subMode(subMode) {}
    void execute(float value) override;
    using CUIActionSrc::execute;

private:
    std::int32_t m_subMode;
};

class CUIActionPTMode : public CUIActionSrc {
public:
    explicit CUIActionPTMode(std::int32_t subMode) : m_subMode(subMode) {}
    void execute(float value) override;
    using CUIActionSrc::execute;

private:
    std::int32_t m_subMode;
};

}  // namespace UICSrc
