// Remote scripts of a PC tool that turn the emulated shaft in qel --headless: the upper-shaft
// security armed with the start/stop key and kept armed beside the moves, the moves themselves, values into
// session variables, the framing of a remote script request and the variables of its answer.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/CommandTesting.h"
#include "support/FileAccessTesting.h"

namespace shaft_scripts {

using command_testing::attribute;
using command_testing::element;
using command_testing::nested;
using command_testing::text;

inline std::string setOutput(const std::string& name, int value)
{
    return element("CCmdIOPDigitalOutputSetValue", attribute("Name", text(name)) + attribute("Value", std::to_string(value)));
}

inline std::string pulse(const std::string& name)
{
    return setOutput(name, 1) + setOutput(name, 0);
}

inline std::string wait(int ms)
{
    return element("CCmdWait", attribute("TimeoutMs", std::to_string(ms)));
}

inline std::string composite(const std::string& name, const std::vector<std::string>& commands)
{
    std::string body;
    for (const std::string& c : commands) body += c;
    return nested(name, "CCmdComposite", "<Commands SIZE=\"" + std::to_string(commands.size()) + "\">" + body + "</Commands>");
}

// A move of the drive: "" runs on, "STOP" stops, a window name stops there after Rotations passes.
inline std::string move(const std::string& window, int speed, int rotations, const std::string& type = "CCmdUMSMoveToWindow",
                        int timeoutMs = 2000)
{
    return element(type, attribute("WindowName", text(window)) + attribute("SoftStop", "0") + attribute("Direction", "1") +
                             attribute("Rotations", std::to_string(rotations)) + attribute("Speed", std::to_string(speed)) +
                             attribute("TimeoutMs", std::to_string(timeoutMs)));
}

// The emulated start/stop key (the upper-shaft security's key sense) pressed or let go.
inline std::string startStopKey(bool pressed)
{
    return element("CCmdMsg", nested("Message", "CMsgPFEChangeItemValue",
                                      attribute("itemId", text("SCKeySenseActive")) + attribute("value", pressed ? "1" : "0")));
}

// An operating item of the emulated machine changed.
inline std::string changeItem(const std::string& item, double value)
{
    return element("CCmdMsg", nested("Message", "CMsgPFEChangeItemValue",
                                      attribute("itemId", text(item)) + attribute("value", std::to_string(value))));
}

// The upper-shaft security armed with the start/stop key, then the commands beside the key
// pressed again every 400 ms for that many times, so that the security stays armed between
// moves (it retriggers the safety circuit's monoflop itself).
inline std::vector<std::string> withSafetyCircuit(int retriggers, const std::vector<std::string>& commands)
{
    const std::string retrigger =
        nested("Command1", "CCmdRepeat",
               attribute("RepeatCount", std::to_string(retriggers)) + attribute("AbortOnFailure", "1") +
                   composite("CommandRepeat", {startStopKey(true), wait(200), startStopKey(false), wait(200)}));
    return {startStopKey(true), element("CCmdUSSCheckState", attribute("TimeoutMs", "2000") + attribute("Active", "1")),
            startStopKey(false), element("CCmdParallel", retrigger + composite("Command2", commands))};
}

// Gives the threads of priority 21 to 26 in the thread configuration the priority 20. The
// safety circuit's watchdog checks the threads of the normal OS priority (those) for a sign of
// life every 100 ms; on a shared host under load a thread can be late by more than that, and
// the monoflop would stop in the middle of a measurement.
inline void unwatchThreads(const std::filesystem::path& file)
{
    std::string text = testing_support::readFile(file);
    for (int priority = 21; priority <= 26; ++priority) {
        const std::string from = "<Priority>" + std::to_string(priority) + " </Priority>";
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), "<Priority>20 </Priority>");
        }
    }
    testing_support::writeFile(file, text);
}

inline std::string parameterToVariable(const std::string& parameter, const std::string& variable)
{
    return element("CCmdPARParameterToVariable", attribute("ParamName", text(parameter)) +
                                                     attribute("Variable", text(variable)) +
                                                     attribute("UpdatePermanently", "0"));
}

inline std::string script(const std::vector<std::string>& commands)
{
    std::string body;
    for (const std::string& c : commands) body += c;
    return "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"" + std::to_string(commands.size()) + "\">" +
           body + "</Commands></CCmdComposite></OBJECT>";
}

inline bool succeeded(const std::string& answer)
{
    return answer.find("<Successful>\"onCmdExecuterSuccessful\"</Successful>") != std::string::npos;
}

// The value of a session variable in the interpreter's answer.
inline std::optional<double> variableOf(const std::string& answer, const std::string& name)
{
    const std::size_t key = answer.find("<Key>\"" + name + "\"</Key>");
    if (key == std::string::npos) return std::nullopt;
    const std::size_t value = answer.find("<VariableValue>", key);
    if (value == std::string::npos) return std::nullopt;
    return std::stod(answer.substr(value + std::strlen("<VariableValue>")));
}

}  // namespace shaft_scripts
