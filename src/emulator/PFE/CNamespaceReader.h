// The context of one reading of an expression namespace file. While it lives on a thread,
// the expressions and attributes read there create their entries through it, so that
// everything the file lacks or holds twice is reported with the file, the line and the full
// name of the expression, and the reading goes on where it can:
//
//     an unknown type name           an entry of another class than its collection holds
//     an entry without a value       a missing "Attributes" or "Expressions" element
//     an attribute without "Type" or "Value"
//     a repeated key (a Warning: the first entry stays, the later one is dropped)
//
// Without a reader (writing, or reading elsewhere) the collections are plain maps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "emulator/PFE/CExpressionFactory.h"
#include "serialisation/SERI/CComplexMap.h"
#include "serialisation/SERI/ISerContext.h"
#include "serialisation/SERI/Serialize.h"

namespace SERI {
class CXMLENV2ObjStreamer;
}

namespace PFE {

class CAttribute;
class CExpression;
class CExpressionNamespace;

class CNamespaceReader : public SERI::IComplexTypeFactory {
public:
    CNamespaceReader(CExpressionNamespace& space, SERI::CXMLENV2ObjStreamer& streamer);
    ~CNamespaceReader() override;
    CNamespaceReader(const CNamespaceReader&) = delete;
    CNamespaceReader& operator=(const CNamespaceReader&) = delete;

    // The reader of the calling thread, or null.
    static CNamespaceReader* current();

    // Creates through the expression factory; an unknown name is reported and gives none.
    SERI::IComplexType* create(const std::string& typeName) override;

    // Whether the element being read has a child of that name (ignoring letter case).
    bool hasChild(const char* name) const;
    // The line of the element being read; the last line reached when there is none.
    std::int32_t currentLine() const;
    // The line of the last object made or reported.
    std::int32_t lastLine() const { return m_lastLine; }
    // An Error at the element being read.
    void reportMissingCollection(const char* name);
    void reportMissingText(const char* name);

    // The entries of a collection being read.
    void enterExpression(const std::string& key);
    void leaveExpression();
    void enterAttribute(const std::string& key);
    void leaveAttribute();
    bool inAttribute() const { return m_inAttribute; }
    // Whether the value of the entry being read had an unknown type name (reported then).
    bool hadUnknownType() const { return m_unknownType; }
    const std::string& attributeKey() const { return m_attributeKey; }
    // The full name of the expression being read; empty at the top of the file.
    const std::string& path() const { return m_path.empty() ? m_empty : m_path.back(); }

    // The hooks of the entry maps: a value left out (none, or of another class), and a later
    // entry of a key read before (a Warning).
    void reportRefusedValue(const std::string& key, const SERI::IComplexType* created, bool attribute);
    void reportRepeatedKey(const std::string& key, std::int32_t line, bool attribute);

    // A line on the namespace's channel, placed at the expression being read.
    void report(std::int32_t level, std::int32_t line, const std::string& text);

private:
    CExpressionNamespace& m_space;
    SERI::CXMLENV2ObjStreamer& m_streamer;
    CNamespaceReader* m_previous;
    std::vector<std::string> m_path;
    std::string m_attributeKey;
    bool m_inAttribute = false;
    bool m_unknownType = false;
    std::int32_t m_lastLine = 0;
    const std::string m_empty;
};

// A collection of entries by key, read through the reader when there is one.
template <class Value>
class CEntryMap : public SERI::CComplexMap<std::map<std::string, Value*>> {
public:
    using Base = SERI::CComplexMap<std::map<std::string, Value*>>;

    CEntryMap(const char* name, std::map<std::string, Value*>& map, CNamespaceReader& reader)
        : Base(name, &map, &reader), m_reader(reader)
    {
    }

protected:
    static constexpr bool kAttributes = std::is_same_v<Value, CAttribute>;

    void onEntry(const std::string& key) override
    {
        if constexpr (kAttributes) m_reader.enterAttribute(key);
        else m_reader.enterExpression(key);
    }
    void onEntryEnd() override
    {
        if constexpr (kAttributes) m_reader.leaveAttribute();
        else m_reader.leaveExpression();
    }
    void onValueRefused(const std::string& key, const SERI::IComplexType* created) override
    {
        m_reader.reportRefusedValue(key, created, kAttributes);
    }
    void onRepeatedKey(const std::string& key, Value& value) override
    {
        m_reader.reportRepeatedKey(key, value.getLine(), kAttributes);
    }

private:
    CNamespaceReader& m_reader;
};

// Declares one collection of an expression or of the namespace to the context: through the
// reader while one reads, which first checks that the element is there; as a plain map else.
template <class Value>
void streamEntries(SERI::ISerContext& context, const char* name, std::map<std::string, Value*>& map)
{
    CNamespaceReader* reader = CNamespaceReader::current();
    if (reader == nullptr) {
        SERI::stream(context, name, map, CExpressionFactory::getInstance());
        return;
    }
    if (!reader->hasChild(name)) {
        reader->reportMissingCollection(name);
        return;
    }
    CEntryMap<Value> entries(name, map, *reader);
    context.streamCollection(entries);
}

}  // namespace PFE
