// The plain serialisation context: forwards every attribute to the streamer it is bound
// to (the streamer that owns it, or the wrapping streamer of a file facade).
#pragma once

#include "serialisation/SERI/ISerContext.h"

namespace SERI {

class IStreamer;

class CSContext : public ISerContext {
public:
    CSContext() = default;
    explicit CSContext(IStreamer* streamer);

    // Binding no streamer is a failed check.
    void setStreamer(IStreamer* streamer);

    void reserved() override;
    void streamCollection(ICollectionAttribute& collection) override;
    void streamComplexAttribute(CComplexAttribute& attribute) override;
    void streamSimpleAttribute(ISimpleAttribute& attribute) override;

private:
    IStreamer* m_streamer = nullptr;
};

}  // namespace SERI
