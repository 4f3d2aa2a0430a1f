// The process-wide file-access factory: every package opens, removes, renames and lists
// files through it, with paths below the data folder that stands for drive "V:".
// CFileAccessFactory (FSAWin32) is the implementation; the program entry installs it.
//
// Open modes: 0 for a bare file name, 1 for a path with folders. The factory on this
// platform treats both alike.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CRcPtr.h"

namespace FSAI {

class IFileEnumerator;
class IReader;
class IWriter;

class IAbstractFactory {
public:
    virtual ~IAbstractFactory();

    // The installed factory, or null before one is installed.
    static IAbstractFactory* getInstance();
    // Installs the factory; a null factory or one already installed is a failed check.
    static void setInstance(IAbstractFactory* factory);
    // Deletes the installed factory (nothing when none).
    static void deleteInstance();

    // The path with every backslash replaced by "/".
    static std::string toForwardSlashes(const std::string& path);
    // The open mode that goes with a path: 1 when it holds a folder separator, else 0.
    static std::int32_t modeFor(const std::string& path);

    // A new reader of the file, or null when no reader object can be made; a file that
    // cannot be opened gives a reader whose good flag is clear.
    virtual IReader* openReader(std::int32_t mode, const std::string& path) = 0;
    IReader* openReader(const std::string& path) { return openReader(modeFor(path), path); }

    // A new writer owned by the caller, or null when no writer object can be made; a
    // file that cannot be opened gives a writer whose good flag is clear. With create
    // set the file is written anew; otherwise an existing file is opened for update (at
    // its start) and a missing one is created.
    virtual IWriter* openWriter(std::int32_t mode, const std::string& path, bool create) = 0;
    IWriter* openWriter(const std::string& path, bool create)
    {
        return openWriter(modeFor(path), path, create);
    }

    // Whether the file was deleted (a missing file answers false).
    virtual bool removeFile(const std::string& path) = 0;
    // Moves the file, replacing a file of the new name; answers success.
    virtual bool renameFile(const std::string& oldPath, const std::string& newPath) = 0;
    // Whether a file or folder of that path exists.
    virtual bool exists(const std::string& path) = 0;
    // Creates the folder and the folders above it; true when the folder exists afterwards.
    virtual bool createFolder(const std::string& path) = 0;

    // The files of the data root whose names match the pattern ("*" for all).
    virtual MMU::CRcPtr<IFileEnumerator> enumerate(const std::string& pattern) = 0;

    // Bytes free for this program and total bytes of the storage behind the data root;
    // 0 when the query fails.
    virtual std::uint64_t getFreeBytes() = 0;
    virtual std::uint64_t getTotalBytes() = 0;

    virtual std::string getBootloaderVersion() = 0;
};

}  // namespace FSAI
