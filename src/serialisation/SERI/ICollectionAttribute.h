// A named attribute over a container of the declaring object. The streamers read or write
// the item count (getSize / setSize) and let the collection stream its items.
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/ISerializable.h"

namespace SERI {

class IStreamer;

class ICollectionAttribute : public ISerializable {
public:
    // A negative count is a failed check.
    ICollectionAttribute(const char* name, std::int32_t size);

    const char* getName() const override { return m_name.c_str(); }
    // Hands the attribute to the streamer's streamCollection; no streamer is a failed check.
    virtual void accept(IStreamer* streamer);

    std::int32_t getSize() const { return m_size; }
    void setSize(std::int32_t size) { m_size = size; }

protected:
    // Error lines of the complex collections and maps on the "SERI" channel.
    void reportItemFailure() const;
    void reportCollectionFailure() const;
    void reportMapValueFailure() const;

private:
    std::string m_name;
    std::int32_t m_size;
};

}  // namespace SERI
