// A file container: an archive whose members are read like files. Implementations are
// registered by file extension with IFileContainer::CFactory; the persistence package
// registers the kind "zip". A member is named by an archive path: the archive's name,
// "|" and the member's name, as in "startupscripts.zip|_action_calibratetta.xml".
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CRefCounted.h"

namespace FSAI {
class IFileEnumerator;
class IReader;
}  // namespace FSAI

namespace SERI {

class IFileContainer : public MMU::CRefCounted {
public:
    class CFactory;

    ~IFileContainer() override;

    // Drops what was loaded of the archive; the next use loads it again.
    virtual void close() = 0;
    // The member's size, 0 when there is no such member.
    virtual std::uint32_t getEntrySize(const std::string& name) = 0;
    // The members whose names match the pattern, in the container's order; empty when
    // the container cannot enumerate.
    virtual MMU::CRcPtr<FSAI::IFileEnumerator> enumerateEntries(const std::string& pattern) = 0;
    MMU::CRcPtr<FSAI::IFileEnumerator> enumerateEntries() { return enumerateEntries("*"); }
    // A reader of the member, empty when there is no such member.
    virtual MMU::CRcPtr<FSAI::IReader> openEntry(const std::string& name) = 0;
    // Loads the archive's directory on first use; true when it is loaded.
    virtual bool isOpen() = 0;
};

// The process-wide registry of container kinds, keyed by the lower-cased file extension.
class IFileContainer::CFactory {
public:
    using Creator = MMU::CRcPtr<IFileContainer> (*)(const std::string& archivePath);
    using Releaser = void (*)(const std::string& archivePath);

    // Made on first use, destroyed at process exit.
    static CFactory& getInstance();

    // A registry of its own (the process uses getInstance).
    CFactory() = default;
    virtual ~CFactory();

    // Lets the kind of the path's extension close the container of that path; an empty
    // path lets every kind close all its containers.
    virtual void releaseContainer(const std::string& archivePath);
    // The open container of the archive, or empty when no kind is registered for its
    // extension or the archive cannot be opened.
    virtual MMU::CRcPtr<IFileContainer> getContainer(const std::string& archivePath);

    // Registering an extension twice (ignoring case) is a failed check.
    void registerContainerType(const std::string& extension, Creator creator, Releaser releaser);
    // The reader of the member named by "archive|member" (a further "|" is dropped from
    // the member's name); empty when the archive or the member is missing.
    MMU::CRcPtr<FSAI::IReader> openEntry(const std::string& archivePath);

    // The registry key of a path: its lower-cased text after the last "." (the whole
    // lower-cased path when it has none).
    static std::string kindOf(const std::string& archivePath);

private:
    std::mutex m_lock;
    std::map<std::string, Creator> m_creators;
    std::map<std::string, Releaser> m_releasers;
};

}  // namespace SERI
