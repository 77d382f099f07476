// Fuzzes what a client controls before anything is stored: the HTTP request
// parser as the server sets it up, the plain request reader beside it (which
// must read whatever it takes exactly as Beast does), and the form decoding
// and field checks of every score endpoint.
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Form.h"
#include "RequestHead.h"

namespace http = boost::beast::http;
using namespace zem::server;

static void CheckForm(std::string_view body) {
  FormFields form;
  std::string error;
  if (!ParseForm(body, form, error)) return;
  Limits limits;
  if (auto post = ReadPost(form, limits, error)) {
    // A stored name may never break the "name;avatar;score" line format.
    if (post->name.find_first_of(";\n\r") != std::string::npos) __builtin_trap();
    if (post->avatar.find_first_of(";\n\r ") != std::string::npos) __builtin_trap();
    if (post->score < 0 || post->score > limits.maxScore) __builtin_trap();
  }
  if (auto n = ReadListRequest(form, limits, error); n && (*n == 0 || *n > limits.listSize)) __builtin_trap();
  (void)ReadCountryField(form, error);
}

static std::string_view View(boost::beast::string_view s) { return {s.data(), s.size()}; }

// A request the plain reader takes whole must read the same to Beast.
static void CheckPlain(std::string_view input) {
  RequestHead head;
  if (ParseRequestHead(input, 4096, head) != HeadParse::done) return;
  if (input.size() - head.headBytes < head.contentLength) return;
  http::request_parser<http::string_body> parser;
  parser.body_limit(1 << 20);
  parser.header_limit(8 * 1024);
  parser.eager(true);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(input.data(), head.headBytes + head.contentLength), ec);
  if (ec || !parser.is_done()) __builtin_trap();
  const auto& req = parser.get();
  if (View(req.method_string()) != head.method || View(req.target()) != head.target || req.version() != 11 ||
      !req.keep_alive() || req.body() != input.substr(head.headBytes, head.contentLength))
    __builtin_trap();
  if (View(req[http::field::content_type]) != head.contentType ||
      View(req[http::field::authorization]) != head.authorization ||
      View(req[http::field::accept_encoding]) != head.acceptEncoding ||
      View(req[http::field::if_none_match]) != head.ifNoneMatch || View(req["X-Forwarded-For"]) != head.forwardedFor)
    __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckForm(input);
  CheckPlain(input);
  http::request_parser<http::string_body> parser;
  parser.body_limit(4096);
  parser.header_limit(8 * 1024);
  parser.eager(true);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (!ec && parser.is_done()) CheckForm(parser.get().body());
  return 0;
}
