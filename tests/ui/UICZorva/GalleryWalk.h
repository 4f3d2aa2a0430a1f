// The walk of the display's gallery (scripts/gallery.walk), read as scripts/gallery reads it,
// and taken on a running qel as a PC tool does: touches through the display snapshot, a held
// touch through pointer messages on the message gateway, mode changes asked for until the
// machine reports them, gateway messages, and the display's picture once it has settled.
//
// The file: sections, each run on a fresh qel ("section NAME [qel ARGUMENTS]"), of screens
// ("screen NAME WINDOW", WINDOW the screen description the picture shows or "-"), each with
// its two lines of the gallery page ("what ...", "how ...") and the steps that lead there from
// the screen before.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "messaging/ShippedQel.h"
#include "support/BuildPaths.h"
#include "ui/UICUtil/DisplaySnapshot.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace gallery_walk {

struct Step {
    std::string verb;  // touch, hold, mode, send, script, await, probe, moving
    std::vector<std::string> words;
    std::string rest;  // the text after the verb
};

struct Screen {
    std::string name;
    std::string window;
    std::string what;
    std::string how;
    std::vector<std::string> shows;  // widgets on the cards that show, where pictures cannot tell
    std::vector<Step> steps;
    bool has(const std::string& verb) const
    {
        for (const Step& step : steps) {
            if (step.verb == verb) return true;
        }
        return false;
    }
};

struct Section {
    std::string name;
    std::string title;
    std::vector<std::string> arguments;
    std::vector<Screen> screens;
};

inline std::vector<std::string> wordsOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The walk's sections; each line the reader cannot take is a problem (the file's name, the line
// number and why).
inline std::vector<Section> readWalk(std::vector<std::string>& problems,
                                     const std::string& path = std::string(QEL_SOURCE_DIR) + "/scripts/gallery.walk")
{
    std::ifstream in(path);
    if (!in) problems.push_back(path + ": cannot be read");
    std::vector<Section> sections;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const std::string text = line.substr(start);
        const std::string verb = text.substr(0, text.find(' '));
        const std::string rest = verb.size() < text.size() ? text.substr(verb.size() + 1) : "";
        const std::vector<std::string> words = wordsOf(rest);
        if (verb == "section" && !words.empty()) {
            Section section{words[0], words[0], {}, {}};
            if (words.size() > 1 && words[1] == "qel") section.arguments.assign(words.begin() + 2, words.end());
            sections.push_back(section);
        } else if (verb == "title" && !sections.empty() && sections.back().screens.empty()) {
            sections.back().title = rest;
        } else if (sections.empty()) {
            problems.push_back(path + ":" + std::to_string(number) + ": a line before the first section");
        } else if (verb == "screen" && words.size() == 2) {
            sections.back().screens.push_back({words[0], words[1], "", "", {}, {}});
        } else if (sections.back().screens.empty()) {
            problems.push_back(path + ":" + std::to_string(number) + ": a line before the section's first screen");
        } else if (verb == "what") {
            sections.back().screens.back().what = rest;
        } else if (verb == "how") {
            sections.back().screens.back().how = rest;
        } else if (verb == "shows") {
            sections.back().screens.back().shows = words;
        } else if (verb == "touch" || verb == "hold" || verb == "mode" || verb == "send" || verb == "script" || verb == "await" || verb == "probe" ||
                   verb == "moving") {
            sections.back().screens.back().steps.push_back({verb, words, rest});
        } else {
            problems.push_back(path + ":" + std::to_string(number) + ": unknown line: " + text);
        }
    }
    return sections;
}

// A qel of one section and the tool that walks it.
class Walker : public spd_testing::ShippedQel {
public:
    static constexpr int kDisplayLeft = 247;
    static constexpr int kDisplayTop = 91;

    void begin(const Section& section)
    {
        ASSERT_NO_FATAL_FAILURE(start(section.arguments));
        ASSERT_TRUE(client.awaitAnnounced({3}, false, std::chrono::seconds(60))) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({85}, true, std::chrono::seconds(60))) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("qel is up", std::chrono::seconds(60))) << qel->output();
        ASSERT_TRUE(request("SUBSCRIBE CMsgMACSystemModeChanged"));
    }

    // Takes the screen's steps, each followed by a wait until the display settles, and gives
    // the display then; a held touch stays down until release().
    std::optional<std::string> walkTo(const Screen& screen)
    {
        const bool moving = screen.has("moving");
        std::string pixels;
        for (const Step& step : screen.steps) {
            if (step.verb == "probe" || step.verb == "moving") continue;
            if (!take(step)) {
                ADD_FAILURE() << screen.name << ": the step " << step.verb << " " << step.rest << " failed" << qel->output();
                return std::nullopt;
            }
            const std::optional<std::string> after = settled(pixels, moving);
            if (!after) {
                ADD_FAILURE() << screen.name << ": the display did not settle after " << step.verb << " " << step.rest;
                return std::nullopt;
            }
            pixels = *after;
        }
        if (pixels.empty()) return settled(pixels, moving);
        return pixels;
    }
    bool release()
    {
        if (!m_held) return true;
        const bool done = pointer(0, m_held->first, m_held->second);
        m_held.reset();
        return done;
    }

    // The display once it has changed from the picture before (or five seconds have passed)
    // and then stayed the same for 600 ms; for a screen that moves, the picture half a second
    // after the change. None when it does not settle within fifteen seconds.
    std::optional<std::string> settled(const std::string& before, bool moving)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::optional<std::string> last;
        int same = 0;
        bool changed = false;
        while (Clock::now() - start < std::chrono::seconds(15)) {
            std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (!pixels || pixels->size() < 480 * 272 * 4) return std::nullopt;
            changed = changed || *pixels != before || Clock::now() - start > std::chrono::seconds(5);
            same = last && *last == *pixels ? same + 1 : 0;
            last = std::move(pixels);
            if (changed && (same >= 4 || (moving && Clock::now() - start > std::chrono::milliseconds(500)))) return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        return std::nullopt;
    }

private:
    bool take(const Step& step)
    {
        if (step.verb == "touch") return display_snapshot::touch(client, std::stoi(step.words.at(0)), std::stoi(step.words.at(1)));
        if (step.verb == "hold") {
            m_held = {std::stoi(step.words.at(0)), std::stoi(step.words.at(1))};
            return pointer(1, m_held->first, m_held->second);
        }
        if (step.verb == "mode") return changeMode(std::stoi(step.words.at(0)), std::stoi(step.words.at(1)));
        if (step.verb == "send") {
            const std::string& name = step.words.at(0);
            return request("<" + name + " ID=\"0 \" VERSION=\"0 \">" + step.rest.substr(name.size()) + "</" + name + ">");
        }
        if (step.verb == "script") return runScript(step.rest);
        if (step.verb == "await") return qel->waitForOutput(step.rest, std::chrono::seconds(20));
        return false;
    }
    bool request(const std::string& text)
    {
        if (!client.sendMessage(3, text)) return false;
        for (int reply = 0; reply < 50; ++reply) {
            const std::optional<std::string> message = client.readMessageOf(3, std::chrono::seconds(20));
            if (!message) return false;
            if (message->rfind("OK", 0) == 0) return true;
            if (message->rfind("ERROR", 0) == 0) return false;
        }
        return false;
    }
    // A script of the one command element, answered as successful.
    bool runScript(const std::string& element)
    {
        const std::string script = "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\">" + element +
                                   "</Commands></CCmdComposite></OBJECT>";
        if (!client.sendMessage(2, spd_testing::scriptRequest(script))) return false;
        const std::optional<std::string> answer = client.readMessageOf(2, std::chrono::seconds(60));
        return answer && answer->find("onCmdExecuterSuccessful") != std::string::npos;
    }
    bool pointer(int action, int x, int y)
    {
        return request("<CMsgPDCPointingStateChanged ID=\"0 \" VERSION=\"0 \"><Action>" + std::to_string(action) +
                       "</Action><Button>1</Button><PositionX>" + std::to_string(x + kDisplayLeft) + "</PositionX><PositionY>" +
                       std::to_string(y + kDisplayTop) + "</PositionY></CMsgPDCPointingStateChanged>");
    }
    // Asks until the machine reports the mode: a request during a change is refused.
    bool changeMode(int run, int sub)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (!client.sendMessage(3, qel_display::modeRequest(run, sub))) return false;
            if (qel_display::reported(client, run, sub, std::chrono::seconds(2))) return true;
        }
        return false;
    }

    std::optional<std::pair<int, int>> m_held;
};

}  // namespace gallery_walk
