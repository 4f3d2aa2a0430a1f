// The value types of simple attributes and simple collections, and the streamer value
// operation each one uses: long and unsigned long are 32 bits, short and unsigned short
// 16, text a standard string, binary payloads a byte array.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"

namespace SERI {

template <class T>
concept SimpleValue =
    std::same_as<T, std::int32_t> || std::same_as<T, std::uint32_t> ||
    std::same_as<T, std::int16_t> || std::same_as<T, std::uint16_t> || std::same_as<T, bool> ||
    std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, std::string> ||
    std::same_as<T, BTI::CByteArray>;

inline void writeValue(IOutputStreamer& s, const std::int32_t& v) { s.writeLong(v); }
inline void writeValue(IOutputStreamer& s, const std::uint32_t& v) { s.writeULong(v); }
inline void writeValue(IOutputStreamer& s, const std::int16_t& v) { s.writeShort(v); }
inline void writeValue(IOutputStreamer& s, const std::uint16_t& v) { s.writeUShort(v); }
inline void writeValue(IOutputStreamer& s, const bool& v) { s.writeBool(v); }
inline void writeValue(IOutputStreamer& s, const float& v) { s.writeFloat(v); }
inline void writeValue(IOutputStreamer& s, const double& v) { s.writeDouble(v); }
inline void writeValue(IOutputStreamer& s, const std::string& v) { s.writeString(v); }
inline void writeValue(IOutputStreamer& s, const BTI::CByteArray& v) { s.writeByteArray(v); }

inline void readValue(IInputStreamer& s, std::int32_t& v) { s.readLong(v); }
inline void readValue(IInputStreamer& s, std::uint32_t& v) { s.readULong(v); }
inline void readValue(IInputStreamer& s, std::int16_t& v) { s.readShort(v); }
inline void readValue(IInputStreamer& s, std::uint16_t& v) { s.readUShort(v); }
inline void readValue(IInputStreamer& s, bool& v) { s.readBool(v); }
inline void readValue(IInputStreamer& s, float& v) { s.readFloat(v); }
inline void readValue(IInputStreamer& s, double& v) { s.readDouble(v); }
inline void readValue(IInputStreamer& s, std::string& v) { s.readString(v); }
inline void readValue(IInputStreamer& s, BTI::CByteArray& v) { s.readByteArray(v); }

// Equal contents (byte arrays compare their bytes).
bool sameValue(const BTI::CByteArray& a, const BTI::CByteArray& b);
template <class T>
bool sameValue(const T& a, const T& b)
{
    return a == b;
}

}  // namespace SERI
