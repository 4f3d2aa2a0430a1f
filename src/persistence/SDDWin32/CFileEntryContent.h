// The content handles of a folder device's entries: the entry is a file, read and written as
// a serialisable object through the file facade, in the format its name asks for (".usd"
// files in XMLENV, otherwise by the extension: "xml" XMLENV, "txt" text, anything else the
// binary object stream). A plain serialisable reads and writes the file's bytes as they are,
// whatever the name.
#pragma once

#include <string>

#include "persistence/SDDI/CDeviceCatalogReader.h"

namespace SDDWin32 {

// The format of an entry file's name.
int entryFileFormat(const std::string& path);

class CFileEntryReader : public SDDI::CDeviceCatalogReader {
public:
    // path: below the data root.
    explicit CFileEntryReader(std::string path) : m_path(std::move(path)) {}
    bool read(SERI::ISerializable& target) override;

private:
    std::string m_path;
};

class CFileEntryWriter : public SDDI::CDeviceCatalogWriter {
public:
    explicit CFileEntryWriter(std::string path) : m_path(std::move(path)) {}
    // The file is written anew and put in place once whole.
    bool write(SERI::ISerializable& source) override;

private:
    std::string m_path;
};

}  // namespace SDDWin32
