/*
 * Turns the table text into entries, one line at a time. A line that fails a check leaves one
 * message and no entry, and reading goes on with the next, so a single pass reports the trouble of
 * the whole table.
 */
#include "PictureTable.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace pictures {

// Must match the kinds drawEntry chooses from: a kind added only here passes the table and then
// fails at drawing.
const std::vector<std::string>& ruleKinds()
{
    static const std::vector<std::string> kinds{"plate", "icon", "warning", "panel", "test"};
    return kinds;
}

std::vector<TableEntry> readTable(const std::string& text, std::vector<std::string>& errors)
{
    std::vector<TableEntry> entries;
    std::set<std::string> seen;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string name, size, kind;
        // Blank and comment lines are skipped but still counted, so the numbers in the messages
        // match the text.
        if (!(words >> name) || name[0] == '#') continue;
        const auto fail = [&](const std::string& why) { errors.push_back("line " + std::to_string(number) + ": " + why); };
        TableEntry entry;
        entry.line = number;
        // The last slash splits, so "a/b/home" gives the archive "a/b" and the name "home".
        const std::size_t slash = name.rfind('/');
        if (slash != std::string::npos) {
            entry.archive = name.substr(0, slash);
            name = name.substr(slash + 1);
        }
        entry.name = name;
        if (!(words >> size >> kind)) {
            fail("\"NAME WIDTHxHEIGHT KIND\" expected");
            continue;
        }
        if (std::sscanf(size.c_str(), "%dx%d", &entry.width, &entry.height) != 2 || entry.width <= 0 || entry.height <= 0 ||
            entry.width > 480 || entry.height > 272) {
            fail("a size of 1x1 to 480x272 expected, not '" + size + "'");
            continue;
        }
        entry.kind = kind;
        if (std::find(ruleKinds().begin(), ruleKinds().end(), kind) == ruleKinds().end()) {
            fail("unknown kind '" + kind + "'");
            continue;
        }
        std::string arg;
        bool good = true;
        while (words >> arg) {
            const std::size_t eq = arg.find('=');
            if (eq == std::string::npos || eq == 0) {
                fail("key=value expected, not '" + arg + "'");
                good = false;
                break;
            }
            // Only the first '=' splits, so a value may hold more of them; a repeated key keeps
            // its last value.
            entry.args[arg.substr(0, eq)] = arg.substr(eq + 1);
        }
        if (!good) continue;
        // Checked last, so a refused line does not claim its name. The archive is part of the key:
        // two archives may hold the same name.
        if (!seen.insert(entry.archive + "/" + entry.name).second) {
            fail(entry.name + " is given twice");
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace pictures
