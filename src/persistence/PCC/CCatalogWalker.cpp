/*
 * Searches a catalogue tree by property value or by path. The walk recurses into a folder when it
 * meets it, before the folder's later siblings, and compares only entries, so a folder with a
 * matching property is not a result. The path search goes down one folder per name. Both hand back
 * counted pointers, which keep the result alive if the tree changes afterwards.
 */
#include "persistence/PCC/CCatalogWalker.h"

#include <vector>

#include "parameters/PARI/CParameter.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "framework/UTIL/StringUtil.h"

namespace PCC {

bool CCatalogWalker::matches(const CCatalogNode& node, const PARI::CParameter& parameter)
{
    const CCatalogNode::CParameterPtr property = node.getProperty(parameter.getId());
    return !property.isNull() && *property.get() == parameter;
}

MMU::CRcPtr<CCatalogEntry> CCatalogWalker::walk(const CCatalogFolder* start, const PARI::CParameter* parameter) const
{
    if (start == nullptr || parameter == nullptr) return {};
    CCatalogFolder::CIterator it = start->getIterator();
    while (it.hasNext()) {
        const CCatalogFolder::CNodePtr child = start->nextChild(it);
        if (child->isFolder()) {
            MMU::CRcPtr<CCatalogEntry> found = walk(static_cast<const CCatalogFolder*>(child.get()), parameter);
            if (!found.isNull()) return found;
        } else if (matches(*child.get(), *parameter)) {
            // The cast relies on a node that is no folder being a CCatalogEntry.
            return MMU::CRcPtr<CCatalogEntry>(static_cast<CCatalogEntry*>(child.get()));
        }
    }
    return {};
}

MMU::CRcPtr<CCatalogFolder> CCatalogEntryFinder::findFolder(const CCatalogFolder* root, const std::string& path) const
{
    if (root == nullptr) return {};
    std::string slashed = path;
    for (char& c : slashed) {
        if (c == '\\') c = '/';
    }
    std::vector<std::string> parts;
    UTIL::split(slashed, "/", parts);
    // The const is cast away only because the result type is not const; the search itself changes
    // nothing.
    MMU::CRcPtr<CCatalogFolder> folder(const_cast<CCatalogFolder*>(root));
    for (const std::string& part : parts) {
        // Empty parts come from leading, doubled or trailing separators, so "/a//b/" leads to the
        // same folder as "a/b".
        if (part.empty()) continue;
        const CCatalogFolder::CNodePtr child = folder->findChild(part);
        if (child.isNull() || !child->isFolder()) return {};
        folder = static_cast<CCatalogFolder*>(child.get());
    }
    return folder;
}

}  // namespace PCC
