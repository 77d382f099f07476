/*
 * Loads a folder into memory once, then answers GET requests from that memory without touching the
 * disk again. The constructor walks the folder, works out a type, a tag and perhaps a gzip copy
 * for a file, and stores them in files_ under its address. Serve looks the request's path up
 * there, so the keys must have the shape of request paths. An empty gzip text means the plain
 * bytes are sent; Serve and SentBytes both rely on that.
 */
#include "web/WebSite.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Service.h"

namespace zem::server {
namespace {

namespace fs = std::filesystem;

// An empty result stands for failure; the file is then sent plain, like one that does not shrink.
std::string Gzip(const std::string& in) {
  z_stream z{};
  // 15 + 16: a gzip wrapper rather than zlib's own.
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // A single deflate call has to take the whole input, so the buffer is sized for the worst case.
  // deflateBound must follow deflateInit2, whose settings it takes into account.
  std::string out(deflateBound(&z, in.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Any code but Z_STREAM_END means a cut-off stream, which a browser could not unpack.
  return rc == Z_STREAM_END ? out : std::string();
}

// FNV-1a over the content: the same file always has the same tag.
std::string Tag(const std::string& content) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : content) h = (h ^ c) * 1099511628211ull;
  // Two quotes, 16 hex digits and the closing zero need 19 bytes. The quotes belong to the tag as
  // HTTP writes it.
  char buf[24];
  std::snprintf(buf, sizeof buf, "\"%016llx\"", static_cast<unsigned long long>(h));
  return buf;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Types whose bytes are already packed gain nothing from gzip.
bool Packed(const std::string& type) {
  // rfind from position 0 is a prefix test. SVG is text, so it is not listed and does get
  // compressed.
  return type.rfind("image/png", 0) == 0 || type.rfind("image/jpeg", 0) == 0 || type.rfind("audio/", 0) == 0 ||
         type.rfind("video/", 0) == 0 || type == "font/woff2";
}

}  // namespace

std::string WebSite::TypeOf(std::string_view name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".json", "application/json"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ogg", "audio/ogg"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".woff2", "font/woff2"},
  };
  const std::string lower = Lower(name);
  for (const auto& [ext, type] : kTypes) {
    const std::string_view e(ext);
    // The length test must come first: the subtraction is unsigned and would wrap for a name
    // shorter than the extension, making compare throw.
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return type;
  }
  return "application/octet-stream";
}

bool WebSite::AcceptsGzip(std::string_view header) {
  // "gzip", "gzip;q=0.8", "*" count; "gzip;q=0" refuses.
  const std::string list = Lower(header);
  size_t at = 0;
  // With <= an empty header still gets one pass, over an empty item; after the last item `at` is
  // size + 1, which ends the loop.
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    // "br, gzip; q=0.8" gives the items "br", passed over, and "gzip;q=0.8", whose 0.8 is above
    // zero, so the answer is true.
    item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
    const size_t semi = item.find(';');
    const std::string coding = item.substr(0, semi);
    if (coding == "gzip" || coding == "*") {
      if (semi == std::string::npos) return true;
      const std::string params = item.substr(semi + 1);
      if (params.rfind("q=", 0) != 0) return true;
      return std::strtod(params.c_str() + 2, nullptr) > 0.0;
    }
    at = end + 1;
  }
  return false;
}

WebSite::WebSite(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw std::runtime_error("--web " + folder + ": not a folder");
  if (!fs::is_regular_file(fs::path(folder) / "index.html", ec))
    throw std::runtime_error("--web " + folder + ": no index.html in it (build the page with ./setup.sh web)");
  const fs::path root = fs::canonical(folder);
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) throw std::runtime_error("--web " + folder + ": " + ec.message());
    // Links are not followed: only what is inside the folder is served.
    if (it->is_symlink() || !it->is_regular_file()) continue;
    // generic_string writes forward slashes on every platform, as addresses do.
    const std::string relative = fs::relative(it->path(), root).generic_string();
    // Tests the name itself and each folder above it: ".git/config" and "a/.b/c" are both left
    // out.
    if (relative.empty() || relative[0] == '.' || relative.find("/.") != std::string::npos) continue;  // hidden files
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) throw std::runtime_error("--web: cannot read " + it->path().string());
    File f;
    f.plain = bytes.str();
    f.type = TypeOf(relative);
    f.etag = Tag(f.plain);
    if (!Packed(f.type) && f.plain.size() > 256) {
      f.gzip = Gzip(f.plain);
      // From here on an empty gzip is the mark for "send plain".
      if (f.gzip.size() >= f.plain.size()) f.gzip.clear();
    }
    files_["/" + relative] = std::move(f);
  }
}

size_t WebSite::PlainBytes() const {
  size_t n = 0;
  for (const auto& [_, f] : files_) n += f.plain.size();
  return n;
}

size_t WebSite::SentBytes() const {
  size_t n = 0;
  for (const auto& [_, f] : files_) n += f.gzip.empty() ? f.plain.size() : f.gzip.size();
  return n;
}

// Both refusals come before the first write to the reply, so the next service gets it untouched.
bool WebSite::Serve(const Request& req, Reply& reply) const {
  if (req.method != "GET") return false;
  // "/sub/?v=1" loses its query, then becomes "/sub/index.html".
  std::string path(req.target.substr(0, req.target.find('?')));
  if (path.empty() || path.back() == '/') path += "index.html";
  const auto it = files_.find(path);
  if (it == files_.end()) return false;
  const File& f = it->second;
  reply.headers.emplace_back("ETag", f.etag);
  reply.headers.emplace_back("Cache-Control", "no-cache");
  // Sent with plain answers too, so that a cache does not hand one browser's encoding to another
  // that refuses it.
  reply.headers.emplace_back("Vary", "Accept-Encoding");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.contentType = f.type;
  // If-None-Match may list several tags.
  if (!req.ifNoneMatch.empty() && (req.ifNoneMatch == "*" || req.ifNoneMatch.find(f.etag) != std::string_view::npos)) {
    // The stored tag includes its quotes, so the substring search cannot match part of a longer
    // tag. The headers set above go out with the 304 as well.
    reply.status = 304;
    reply.body.clear();
    return true;
  }
  reply.status = 200;
  if (!f.gzip.empty() && AcceptsGzip(req.acceptEncoding)) {
    reply.headers.emplace_back("Content-Encoding", "gzip");
    reply.body = f.gzip;
  } else {
    reply.body = f.plain;
  }
  return true;
}

}  // namespace zem::server
