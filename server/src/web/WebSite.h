#pragma once
// The browser build served from a folder (--web DIR), so one address serves
// the game, its scores and its rooms with no cross-origin set-up.
//
// The folder is read whole at start: every regular file under it becomes one
// address ("/index.html", "/zembrick.wasm"; "/" and "/sub/" are their
// index.html), so no request can name anything outside it, and nothing that
// appears later is served. Each file is kept plain and, where it shrinks,
// gzip-compressed once, given its type by extension (application/wasm for
// the module, which browsers need to compile it while it downloads) and an
// ETag from its content. Answers say "no-cache": a browser keeps the files
// but asks each time, and an unchanged file costs a 304 with no body, so a
// new build is never mixed with an old one.
#include <map>
#include <string>
#include <string_view>

namespace zem::server {

struct Request;
struct Reply;

class WebSite {
 public:
  // Reads the folder; throws std::runtime_error when it is not a readable
  // folder with an index.html.
  explicit WebSite(const std::string& folder);
  // Answers a GET of a file of the site and returns true; false for any
  // other request, which goes on to the other services.
  bool Serve(const Request& request, Reply& reply) const;
  size_t Files() const { return files_.size(); }
  // Bytes of the files, and of what a browser that takes gzip downloads.
  size_t PlainBytes() const;
  size_t SentBytes() const;

  // The type of a file by its name's extension.
  static std::string TypeOf(std::string_view name);
  // True when the request's Accept-Encoding takes gzip (not refused with q=0).
  static bool AcceptsGzip(std::string_view acceptEncoding);

 private:
  struct File {
    std::string type, etag, plain, gzip;  // gzip empty when it would not shrink
  };
  std::map<std::string, File, std::less<>> files_;
};

}  // namespace zem::server
