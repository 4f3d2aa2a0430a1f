// Draws every picture of the picture table by its rule and writes it as a PNG file:
//
//     make_pictures TABLE TEXT.ttf ICONS.ttf ICON-NAMES OUTPUT-FOLDER
//
// OUTPUT-FOLDER is made anew and gets ARCHIVE/NAME.png for each line, in the folder form of the
// shipped data, so that packing lays it into the archives. A line with an error, an unknown
// kind or sign, or a picture no rule draws stops the build with the line's number.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Glyphs.h"
#include "PictureTable.h"
#include "Rules.h"

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_pictures TABLE TEXT.ttf ICONS.ttf ICON-NAMES OUTPUT-FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make_pictures: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    const std::vector<pictures::TableEntry> entries = pictures::readTable(text.str(), errors);
    pictures::Glyphs glyphs;
    std::string error;
    if (!glyphs.open(argv[2], argv[3], argv[4], error)) errors.push_back(error);
    const std::filesystem::path out(argv[5]);
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    for (const pictures::TableEntry& entry : entries) {
        if (!errors.empty()) break;
        pictures::Canvas canvas(entry.width, entry.height);
        if (!pictures::drawEntry(entry, glyphs, canvas, error)) {
            errors.push_back("line " + std::to_string(entry.line) + " (" + entry.name + "): " + error);
            continue;
        }
        const std::filesystem::path file = out / entry.archive / (entry.name + ".png");
        std::filesystem::create_directories(file.parent_path());
        const std::vector<std::uint8_t> png = canvas.png(pictures::transparentOf(entry));
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    for (const std::string& e : errors) std::fprintf(stderr, "make_pictures: %s: %s\n", argv[1], e.c_str());
    return errors.empty() ? 0 : 1;
}
