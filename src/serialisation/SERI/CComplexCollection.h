// A collection attribute over a standard vector or list of object pointers. Items are
// framed as nested objects named "Element" and created by the collection's factory on
// reading; the container owns the items (deleting them is the declaring class's affair).
#pragma once

#include <concepts>
#include <type_traits>
#include <vector>

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/ISerContext.h"

namespace SERI {

template <class C>
concept ComplexContainer =
    std::is_pointer_v<typename C::value_type> &&
    std::derived_from<std::remove_pointer_t<typename C::value_type>, IComplexType>;

template <ComplexContainer C>
class CComplexCollection : public ICollectionAttribute {
public:
    using Item = std::remove_pointer_t<typename C::value_type>;

    CComplexCollection(const char* name, C* container, IComplexTypeFactory* factory)
        : ICollectionAttribute(name, static_cast<std::int32_t>(container->size())),
          m_container(container),
          m_factory(factory)
    {
    }

    // Reads into an empty container (a filled one is a failed check). An item that reads
    // as null, cannot be created or is of another class is left out with an Error line;
    // the loop ends when the stream fails, keeping the items read so far (state 2 at the
    // latest).
    IInputStreamer& readFrom(IInputStreamer& streamer) override
    {
        QEL_ASSERT(m_container->empty());
        std::int32_t left = getSize();
        std::vector<Item*> items;
        while (left > 0 && streamer.isOK() && streamer.getState() == IStreamer::kStateGood) {
            --left;
            ISerContext& context = streamer.beginObject();
            IComplexType* created = nullptr;
            CComplexAttribute element("Element", &created, m_factory);
            context.streamComplexAttribute(element);
            streamer.endObject();
            if (Item* item = dynamic_cast<Item*>(created)) {
                items.push_back(item);
            } else {
                delete created;
                reportItemFailure();
            }
        }
        if (left > 0 || streamer.getState() != IStreamer::kStateGood) {
            reportCollectionFailure();
            // Items the count promised are missing: the stream failed even if no read did.
            if (streamer.getState() == IStreamer::kStateGood) streamer.setState(IStreamer::kStateReadWriteError);
        }
        setSize(static_cast<std::int32_t>(items.size()));
        m_container->assign(items.begin(), items.end());
        return streamer;
    }

    IOutputStreamer& writeTo(IOutputStreamer& streamer) override
    {
        for (Item* item : *m_container) {
            QEL_ASSERT(item != nullptr);
            ISerContext& context = streamer.beginObject();
            CComplexAttribute element("Element", item);
            context.streamComplexAttribute(element);
            streamer.endObject();
        }
        return streamer;
    }

private:
    C* m_container;
    IComplexTypeFactory* m_factory;
};

}  // namespace SERI
