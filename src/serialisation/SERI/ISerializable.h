// The root of everything that can be streamed: whole objects and their attributes alike.
// A thing reads or writes its own content through a streamer and names itself (an
// attribute by its element name, an object by its type name).
#pragma once

namespace SERI {

class IInputStreamer;
class IOutputStreamer;

class ISerializable {
public:
    virtual ~ISerializable();
    virtual IInputStreamer& readFrom(IInputStreamer& streamer) = 0;
    virtual const char* getName() const = 0;
    virtual IOutputStreamer& writeTo(IOutputStreamer& streamer) = 0;
};

}  // namespace SERI
