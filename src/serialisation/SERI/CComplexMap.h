// A collection attribute over a standard ordered map from a key (text or unsigned 16-bit)
// to an object pointer. Each entry is one object level with a simple attribute "Key" and
// a nested object "Value" created by the map's factory on reading. Reading first deletes
// the map's old values; the map never holds a null or mistyped value.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CSimpleAttribute.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISerContext.h"

namespace SERI {

template <class M>
concept ComplexMapping =
    (std::same_as<typename M::key_type, std::string> ||
     std::same_as<typename M::key_type, std::uint16_t>) &&
    std::is_pointer_v<typename M::mapped_type> &&
    std::derived_from<std::remove_pointer_t<typename M::mapped_type>, IComplexType>;

template <ComplexMapping M>
class CComplexMap : public ICollectionAttribute {
public:
    using Key = typename M::key_type;
    using Value = std::remove_pointer_t<typename M::mapped_type>;

    CComplexMap(const char* name, M* map, IComplexTypeFactory* factory)
        : ICollectionAttribute(name, static_cast<std::int32_t>(map->size())), m_factory(factory), m_map(map)
    {
    }

    // A value that reads as null, cannot be created or is of another class is left out
    // with an Error line; a key already read keeps its first value.
    IInputStreamer& readFrom(IInputStreamer& streamer) override
    {
        for (auto& entry : *m_map) {
            delete entry.second;
            entry.second = nullptr;
        }
        m_map->clear();
        for (std::int32_t i = 0; i < getSize() && streamer.getState() == IStreamer::kStateGood; ++i) {
            streamer.beginObject();
            Key key{};
            CSimpleAttribute<Key> keyAttribute("Key", &key, true);
            streamer.readSimpleAttribute(keyAttribute);
            onEntry(key);
            IComplexType* created = nullptr;
            CComplexAttribute valueAttribute("Value", &created, m_factory);
            streamer.readComplexAttribute(valueAttribute);
            Value* value = dynamic_cast<Value*>(created);
            if (value == nullptr) {
                onValueRefused(key, created);
                delete created;
            } else if (!m_map->emplace(key, value).second) {
                onRepeatedKey(key, *value);
                delete value;
            }
            onEntryEnd();
            streamer.endObject();
        }
        return streamer;
    }

    // The XMLENV writer (format 2) gets each entry wrapped in "<e>" and "</e>".
    IOutputStreamer& writeTo(IOutputStreamer& streamer) override
    {
        for (const auto& entry : *m_map) {
            ISerContext& context = streamer.beginObject();
            Key key = entry.first;
            CSimpleAttribute<Key> keyAttribute("Key", &key, true);
            QEL_ASSERT(entry.second != nullptr);
            CComplexAttribute valueAttribute("Value", entry.second);
            const bool wrapped = context.getFormat() == 2;
            if (wrapped) streamer.writeRaw("<e>", 3);
            context.streamSimpleAttribute(keyAttribute);
            context.streamComplexAttribute(valueAttribute);
            if (wrapped) streamer.writeRaw("</e>\r\n", 6);
            streamer.endObject();
        }
        return streamer;
    }

protected:
    // Hooks for a map that tells where its entries come from. The key of an entry, read
    // before its value; the end of that entry; a value left out (none was read, or one of
    // another class, deleted after the call); a later value of a key read before (deleted
    // after the call).
    virtual void onEntry(const Key&) {}
    virtual void onEntryEnd() {}
    virtual void onValueRefused(const Key&, const IComplexType*) { reportMapValueFailure(); }
    virtual void onRepeatedKey(const Key&, Value&) {}

private:
    IComplexTypeFactory* m_factory;
    M* m_map;
};

}  // namespace SERI
