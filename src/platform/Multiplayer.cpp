/*
 * Keeps the process-wide service pointer and the tagged value that carries a call argument. Each
 * factory of CallArg sets the type together with the one field that belongs to it, and each
 * accessor checks that type before it returns the field.
 */
#include "platform/Multiplayer.h"

#include <utility>

namespace platform {

namespace {
Multiplayer* current = nullptr;

[[noreturn]] void WrongType(const char* wanted) {
  throw std::invalid_argument(std::string("remote call argument is not ") + wanted);
}
}  // namespace

Multiplayer* Multiplayer::Current() { return current; }
// The pointer is stored without ownership, so it has to be replaced or set to null before its
// service is destroyed.
void Multiplayer::SetCurrent(Multiplayer* service) { current = service; }

CallArg CallArg::Text(std::string value) {
  CallArg a;
  a.type_ = Type::text;
  a.text_ = std::move(value);
  return a;
}

CallArg CallArg::Int(int64_t value) {
  CallArg a;
  a.type_ = Type::integer;
  a.integer_ = value;
  return a;
}

CallArg CallArg::Float(double value) {
  CallArg a;
  a.type_ = Type::real;
  a.real_ = value;
  return a;
}

CallArg CallArg::Bytes(std::vector<uint8_t> value) {
  CallArg a;
  a.type_ = Type::bytes;
  a.bytes_ = std::move(value);
  return a;
}

const std::string& CallArg::AsText() const {
  if (type_ != Type::text) WrongType("text");
  return text_;
}

int64_t CallArg::AsInt() const {
  if (type_ != Type::integer) WrongType("a whole number");
  return integer_;
}

double CallArg::AsFloat() const {
  if (type_ != Type::real) WrongType("a float");
  return real_;
}

const std::vector<uint8_t>& CallArg::AsBytes() const {
  if (type_ != Type::bytes) WrongType("bytes");
  return bytes_;
}

// Compares just the field the type selects. Int(1) and Float(1) differ, and a NaN float does not
// equal itself.
bool CallArg::operator==(const CallArg& other) const {
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::text:
      return text_ == other.text_;
    case Type::integer:
      return integer_ == other.integer_;
    case Type::real:
      return real_ == other.real_;
    case Type::bytes:
      return bytes_ == other.bytes_;
  }
  return false;
}

}  // namespace platform
