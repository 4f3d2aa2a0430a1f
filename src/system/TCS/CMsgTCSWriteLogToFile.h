// The request to write the collected lines of named log files: "FilePrefix" names the folder
// (below the data root), "FileName" the file, or every collected file name when it is empty.
// It reaches the system by class name, from scripts or the message gateway.
#pragma once

#include <string>
#include <utility>

#include "messaging/MSGI/MessageClass.h"

namespace TCS {

class CMsgTCSWriteLogToFile : public MSGI::TMessage<CMsgTCSWriteLogToFile> {
    QEL_MESSAGE(CMsgTCSWriteLogToFile);

    CMsgTCSWriteLogToFile() = default;
    CMsgTCSWriteLogToFile(std::string filePrefix, std::string fileName)
        : m_filePrefix(std::move(filePrefix)), m_fileName(std::move(fileName))
    {
    }

    const std::string& getFilePrefix() const { return m_filePrefix; }
    const std::string& getFileName() const { return m_fileName; }

    void serialize(SERI::ISerContext& context) override;

private:
    std::string m_filePrefix;
    std::string m_fileName;
};

}  // namespace TCS
