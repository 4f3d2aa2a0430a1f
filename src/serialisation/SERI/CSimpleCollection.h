// A collection attribute over a standard vector or deque of simple values; each item is
// one value operation of the streamer, without a name of its own.
#pragma once

#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/StreamValue.h"

namespace SERI {

template <class C>
    requires SimpleValue<typename C::value_type>
class CSimpleCollection : public ICollectionAttribute {
public:
    CSimpleCollection(const char* name, C* container)
        : ICollectionAttribute(name, static_cast<std::int32_t>(container->size())), m_container(container)
    {
    }

    // The container takes exactly the count the streamer set; items the stream cannot
    // deliver keep their default values.
    IInputStreamer& readFrom(IInputStreamer& streamer) override
    {
        m_container->clear();
        m_container->resize(static_cast<typename C::size_type>(getSize()));
        for (auto& item : *m_container) readValue(streamer, item);
        return streamer;
    }

    IOutputStreamer& writeTo(IOutputStreamer& streamer) override
    {
        for (const auto& item : *m_container) writeValue(streamer, item);
        return streamer;
    }

private:
    C* m_container;
};

}  // namespace SERI
