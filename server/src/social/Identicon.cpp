/*
 * Turns an account id into a small PNG held in a string. The id's SHA-256 supplies both the colour
 * and a mirrored grid of cells, so the same id and side give the same bytes. The pixels are laid
 * out as raw rows, wrapped by Stored in a zlib stream without compression, and framed by Chunk
 * with length and checksum.
 */
#include "social/Identicon.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Sha256.h"

namespace zem::server::social {
namespace {

uint32_t Crc(const std::string& data, size_t from) {
  static uint32_t table[256] = {};
  if (!table[1])
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < data.size(); ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Be32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

// The length counts the data alone, while the checksum covers type and data; that is why start is
// taken after the length is written.
void Chunk(std::string& png, const char* type, const std::string& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png += type;
  png += data;
  Be32(png, Crc(png, start));
}

// zlib stream of stored (uncompressed) blocks: a small picture needs no more.
std::string Stored(const std::string& raw) {
  std::string z = "\x78\x01";
  size_t at = 0;
  // Runs at least once, so empty input still gets a final block. A block's length has 16 bits:
  // 120200 bytes become blocks of 65535 and 54665, the second marked last.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);
  return z;
}

}  // namespace

std::string IdenticonPng(const std::string& id, int side) {
  const auto h = platform::Sha256(id.data(), id.size());
  // A saturated colour on a light ground.
  const uint8_t fg[3] = {static_cast<uint8_t>(40 + h[0] % 160), static_cast<uint8_t>(40 + h[1] % 160),
                         static_cast<uint8_t>(40 + h[2] % 160)};
  const uint8_t bg[3] = {240, 240, 240};
  bool cell[5][5];
  // Columns 3 and 4 mirror 1 and 0, so 15 hash bytes (3 to 17) decide 25 cells.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) cell[y][x] = cell[y][4 - x] = (h[3 + y * 3 + x] & 1) != 0;
  // For side 64 the margin is 6 and inner 52: x = 6 falls in column 0, x = 57 in column 51 * 5 /
  // 52 = 4.
  const int margin = side / 10;
  const int inner = side - 2 * margin;
  std::string raw;
  raw.reserve(static_cast<size_t>(side) * (side * 3 + 1));
  for (int y = 0; y < side; ++y) {
    raw += '\0';  // filter: none
    for (int x = 0; x < side; ++x) {
      bool on = false;
      if (x >= margin && y >= margin && x < margin + inner && y < margin + inner)
        on = cell[(y - margin) * 5 / inner][(x - margin) * 5 / inner];
      const uint8_t* c = on ? fg : bg;
      raw.append(reinterpret_cast<const char*>(c), 3);
    }
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Be32(ihdr, static_cast<uint32_t>(side));
  Be32(ihdr, static_cast<uint32_t>(side));
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", Stored(raw));
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace zem::server::social
