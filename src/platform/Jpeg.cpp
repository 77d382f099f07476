/*
 * Converts between tightly packed RGBA pixels and JPEG bytes with TurboJPEG. Both directions check
 * sizes before the library touches a pixel buffer, and report failure by returning false with a
 * reason, if the caller passed a place for it.
 */
#include "platform/Jpeg.h"

#include <turbojpeg.h>

#include <memory>

namespace platform {

namespace {

// Releases the library handle on every return path.
struct Handle {
  tjhandle h;
  ~Handle() {
    if (h) tjDestroy(h);
  }
};

void Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}

}  // namespace

bool EncodeJpeg(const std::vector<uint8_t>& rgba, int width, int height, int quality, std::vector<uint8_t>& out,
                std::string* error) {
  // The sign tests come first, since a negative side would turn into a huge unsigned size. A 2x2
  // picture needs exactly 16 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    Fail(error, "pixels do not match the picture size");
    return false;
  }
  Handle c{tjInitCompress()};
  if (!c.h) {
    Fail(error, "no JPEG compressor");
    return false;
  }
  // Starting from null lets the library allocate the output, which must be released with tjFree.
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  const int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  // 4:2:0 halves the colour planes: the live view is small and moving.
  if (tjCompress2(c.h, rgba.data(), width, 0, height, TJPF_RGBA, &buf, &size, TJSAMP_420, q, TJFLAG_FASTDCT) != 0) {
    Fail(error, tjGetErrorStr2(c.h));
    if (buf) tjFree(buf);
    return false;
  }
  out.assign(buf, buf + size);
  tjFree(buf);
  return true;
}

bool DecodeJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width, int& height,
                std::string* error, int maxSide) {
  if (bytes.empty()) {
    Fail(error, "no bytes");
    return false;
  }
  Handle d{tjInitDecompress()};
  if (!d.h) {
    Fail(error, "no JPEG decompressor");
    return false;
  }
  int w = 0, h = 0, sub = 0, space = 0;
  if (tjDecompressHeader3(d.h, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &sub, &space) != 0) {
    Fail(error, std::string("not a JPEG: ") + tjGetErrorStr2(d.h));
    return false;
  }
  // Only the header has been read so far, so an oversized picture is refused before its pixels are
  // allocated. The default limit allows at most 1024 x 1024 x 4 = 4194304 bytes.
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    Fail(error, "picture of " + std::to_string(w) + "x" + std::to_string(h) + " is too large");
    return false;
  }
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  if (tjDecompress2(d.h, bytes.data(), static_cast<unsigned long>(bytes.size()), px.data(), w, 0, h, TJPF_RGBA,
                    TJFLAG_FASTDCT) != 0) {
    Fail(error, std::string("damaged JPEG: ") + tjGetErrorStr2(d.h));
    return false;
  }
  // The outputs are written only here, so a failed decode leaves the caller's values as they were.
  rgba = std::move(px);
  width = w;
  height = h;
  return true;
}

}  // namespace platform
