#pragma once
// A small reader for the requests the game sends all day: a GET or a POST of
// a short form on a keep-alive HTTP/1.1 connection, in the plain form every
// client writes. It takes them straight from the read buffer, with no copy
// and no allocation; anything else it leaves to the general HTTP parser (the
// one that answers malformed requests), which then reads the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zem::server {

struct RequestHead {
  std::string_view method, target;
  // The fields the service reads; empty when absent.
  std::string_view contentType, authorization, acceptEncoding, ifNoneMatch, forwardedFor;
  uint64_t contentLength = 0;
  size_t headBytes = 0;  // up to and with the empty line
};

enum class HeadParse {
  done,   // a plain request head; the body follows it
  more,   // a plain request so far: read more
  other,  // anything else: the general parser takes it
};

// `maxHead` bounds the head: a longer one is left to the general parser.
HeadParse ParseRequestHead(std::string_view in, size_t maxHead, RequestHead& out);

}  // namespace zem::server
