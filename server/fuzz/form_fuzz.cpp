// Fuzzes what a client controls before anything is stored: the HTTP request
// parser as the server sets it up, and the form decoding and field checks of
// every score endpoint.
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Form.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckForm(input);
  http::request_parser<http::string_body> parser;
  parser.body_limit(4096);
  parser.header_limit(8 * 1024);
  parser.eager(true);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (!ec && parser.is_done()) CheckForm(parser.get().body());
  return 0;
}
