// Searches of a catalogue tree: the walker finds the first entry, depth first in catalogue
// order, whose property of a parameter's id equals the parameter (TEMP values with fall-back);
// the finder follows a path of exact child names ("/" or "\" between them) from a root.
#pragma once

#include <string>

#include "framework/MMU/CRcPtr.h"

namespace PARI {
class CParameter;
}

namespace PCC {

class CCatalogEntry;
class CCatalogFolder;
class CCatalogNode;

class CCatalogWalker {
public:
    // Empty when the folder or the parameter is null or no entry matches.
    MMU::CRcPtr<CCatalogEntry> walk(const CCatalogFolder* start, const PARI::CParameter* parameter) const;

    // Whether the node's property of the parameter's id equals the parameter.
    static bool matches(const CCatalogNode& node, const PARI::CParameter& parameter);
};

class CCatalogEntryFinder {
public:
    // The folder the path leads to; the root for an empty path; empty when a part is missing
    // or names an entry.
    MMU::CRcPtr<CCatalogFolder> findFolder(const CCatalogFolder* root, const std::string& path) const;
};

}  // namespace PCC
