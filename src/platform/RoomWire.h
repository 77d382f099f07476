/*
 * Builds and parses binary messages that begin with a version byte and a type byte, followed by
 * unnamed fields in little-endian order without padding. Writer appends to its out string through
 * chained calls, and Reader walks over the same layout, so both sides must name the fields in the
 * same order and width. Reader only hands out the version and type it found; comparing them with
 * kVersion and Type is the caller's part. A failed read sticks in ok_, which lets a caller read a
 * whole message first and test once.
 */
#pragma once
// The race rooms' message encoding (docs/rooms-protocol.md), shared by the
// native client and zembrick-server so both sides read one definition.
// Header only and plain C++: the server compiles it without the platform.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Multiplayer.h"

namespace platform::roomwire {

constexpr uint8_t kVersion = 1;
constexpr size_t kHeader = 2;
constexpr size_t kMaxPlayerName = 32;
constexpr size_t kMaxRoomName = 32;
constexpr size_t kMaxCallName = 64;  // also template names
constexpr size_t kMaxArgs = 16;
constexpr int kViewBlock = 1000;  // actor N owns views N*1000+1 .. N*1000+999

// The values travel as the second byte of a message, so client and server must agree on every
// number.
enum Type : uint8_t {
  // client to server
  hello = 0x01,
  setName = 0x02,
  createRoom = 0x03,
  joinRoom = 0x04,
  joinRandom = 0x05,
  leaveRoom = 0x06,
  setRoomOpen = 0x07,
  ping = 0x08,
  call = 0x09,
  createObject = 0x0A,
  state = 0x0B,
  // server to client
  welcome = 0x41,
  roomList = 0x42,
  joined = 0x43,
  refused = 0x44,
  left = 0x45,
  playerJoined = 0x46,
  playerLeft = 0x47,
  roomOpen = 0x48,
  callFrom = 0x49,
  objectCreated = 0x4A,
  stateFrom = 0x4B,
  pong = 0x4C,
};

enum Refusal : uint8_t {
  nameTaken = 1,
  noSuchRoom = 2,
  roomFull = 3,
  roomClosed = 4,
  noOpenRoom = 5,
  badRequest = 6,
  notInLobby = 7,
};

enum RoomFlags : uint8_t { visibleFlag = 1, openFlag = 2 };

// Both bounds are exclusive: for actor 2, views 2001 and 2999 pass while 2000 and 3000 do not.
// Views 1 to 999 belong to no actor, since actor 0 is turned away first.
inline bool OwnsView(int actor, uint32_t view) {
  return actor > 0 && view > uint32_t(actor) * kViewBlock && view < uint32_t(actor + 1) * kViewBlock;
}

class Writer {
 public:
  explicit Writer(uint8_t type, size_t reserve = 64) {
    out.reserve(reserve);
    out.push_back(char(kVersion));
    out.push_back(char(type));
  }
  Writer& U8(uint8_t v) {
    out.push_back(char(v));
    return *this;
  }
  Writer& U16(uint16_t v) { return Le(v, 2); }
  Writer& U32(uint32_t v) { return Le(v, 4); }
  Writer& U64(uint64_t v) { return Le(v, 8); }
  // Text over 65535 bytes is cut so that the 16-bit length matches the bytes that follow; without
  // the cut, a size of 65536 would be written as length 0.
  Writer& Str(std::string_view s) {
    U16(uint16_t(s.size() > 0xFFFF ? 0xFFFF : s.size()));
    out.append(s.data(), s.size() > 0xFFFF ? 0xFFFF : s.size());
    return *this;
  }
  Writer& Bytes(const void* data, size_t n) {
    U32(uint32_t(n));
    out.append(static_cast<const char*>(data), n);
    return *this;
  }
  // Appends bytes without a length, so the reader must know from the layout where they end.
  Writer& Raw(std::string_view s) {
    out.append(s.data(), s.size());
    return *this;
  }
  // Writes the type tag and then the value, which makes the numbers of CallArg::Type part of the
  // wire format. Reader::Arg is the counterpart.
  Writer& Arg(const CallArg& a) {
    U8(uint8_t(a.type()));
    switch (a.type()) {
      case CallArg::Type::text:
        return Str(a.AsText());
      case CallArg::Type::integer:
        return U64(uint64_t(a.AsInt()));
      case CallArg::Type::real: {
        const double d = a.AsFloat();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return U64(bits);
      }
      case CallArg::Type::bytes:
        return Bytes(a.AsBytes().data(), a.AsBytes().size());
    }
    return *this;
  }
  std::string out;

 private:
  Writer& Le(uint64_t v, int n) {
    // Lowest byte first, whatever the machine's own order: U16(0x1234) appends 0x34, then 0x12.
    for (int i = 0; i < n; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    return *this;
  }
};

// Reads a message; any short or out-of-range field clears ok() and every
// later read returns zero or empty, so a caller checks once at the end.
class Reader {
 public:
  // Keeps pointers into the caller's memory, so the message must outlive the reader and the views
  // it returns.
  Reader(const void* data, size_t n) : p_(static_cast<const uint8_t*>(data)), end_(p_ + n) {
    if (n < kHeader) {
      ok_ = false;
      return;
    }
    version_ = p_[0];
    type_ = p_[1];
    p_ += kHeader;
  }
  uint8_t Version() const { return version_; }
  uint8_t TypeByte() const { return type_; }
  bool ok() const { return ok_; }
  // True when every byte was read and nothing failed.
  bool Done() const { return ok_ && p_ == end_; }
  const uint8_t* Here() const { return p_; }
  size_t Left() const { return size_t(end_ - p_); }

  uint8_t U8() { return uint8_t(Le(1)); }
  uint16_t U16() { return uint16_t(Le(2)); }
  uint32_t U32() { return uint32_t(Le(4)); }
  uint64_t U64() { return Le(8); }
  // The limit counts bytes, and the view returned points into the message. A length beyond the
  // limit or the remaining bytes fails before p_ moves.
  std::string_view Str(size_t maxLen) {
    const size_t n = U16();
    if (!ok_ || n > maxLen || n > Left()) return Fail(), std::string_view();
    std::string_view s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  std::string_view Bytes() {
    const size_t n = U32();
    if (!ok_ || n > Left()) return Fail(), std::string_view();
    std::string_view s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  // Reads one argument; with `into` null it is only checked (the server
  // relays arguments untouched).
  void Arg(CallArg* into) {
    const uint8_t tag = U8();
    switch (tag) {
      case uint8_t(CallArg::Type::text): {
        const std::string_view s = Str(0xFFFF);
        // After a failed read the caller's argument keeps its old value.
        if (into && ok_) *into = CallArg::Text(std::string(s));
        return;
      }
      case uint8_t(CallArg::Type::integer): {
        const uint64_t v = U64();
        if (into && ok_) *into = CallArg::Int(int64_t(v));
        return;
      }
      case uint8_t(CallArg::Type::real): {
        const uint64_t bits = U64();
        double d;
        std::memcpy(&d, &bits, 8);
        if (into && ok_) *into = CallArg::Float(d);
        return;
      }
      case uint8_t(CallArg::Type::bytes): {
        const std::string_view s = Bytes();
        if (into && ok_) *into = CallArg::Bytes(std::vector<uint8_t>(s.begin(), s.end()));
        return;
      }
      default:
        Fail();
    }
  }
  void Fail() { ok_ = false; }

 private:
  uint64_t Le(int n) {
    // The length is checked before a byte is touched, and a failed read leaves p_ where it was.
    if (!ok_ || Left() < size_t(n)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(p_[i]) << (8 * i);
    p_ += n;
    return v;
  }
  const uint8_t* p_;
  const uint8_t* end_;
  uint8_t version_ = 0, type_ = 0;
  bool ok_ = true;
};

}  // namespace platform::roomwire
