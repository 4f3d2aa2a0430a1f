// The picture table: one line a picture, "NAME WIDTHxHEIGHT KIND key=value ...", '#' starts a
// comment line. NAME is the member name without ".png"; an "ARCHIVE/" in front puts the
// picture into another archive of the shipped data than "ui_graphics.zip". The kinds are the
// drawing rules of Rules.h: plate, icon, warning, panel, test. Read by the picture maker and by
// the tests that check the table against the names the screens and the shipped data use.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pictures {

struct TableEntry {
    std::string archive = "ui_graphics.zip";
    std::string name;
    int width = 0;
    int height = 0;
    std::string kind;
    std::map<std::string, std::string> args;
    int line = 0;

    std::string arg(const std::string& key, const std::string& otherwise = "") const
    {
        const auto found = args.find(key);
        return found == args.end() ? otherwise : found->second;
    }
};

// The kinds a line may name.
const std::vector<std::string>& ruleKinds();

// The entries of the table text; every malformed line, an unknown kind or a NAME given twice
// is a message in errors (with its line number).
std::vector<TableEntry> readTable(const std::string& text, std::vector<std::string>& errors);

}  // namespace pictures
