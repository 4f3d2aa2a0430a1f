// The nodes of a storage catalogue, counted: folders and entries with a name. This is the least
// form that the messages carrying a catalogue entry need (a name); the catalogue itself, with
// folders, properties, walkers and visitors, is not built yet.
#pragma once

#include <string>
#include <utility>

#include "framework/MMU/CRefCounted.h"

namespace PCC {

class CCatalogNode : public MMU::CRefCounted {
public:
    ~CCatalogNode() override;
    const std::string& getName() const { return m_name; }

protected:
    explicit CCatalogNode(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
};

class CCatalogEntry : public CCatalogNode {
public:
    // An entry in no folder.
    explicit CCatalogEntry(std::string name) : CCatalogNode(std::move(name)) {}
};

}  // namespace PCC
