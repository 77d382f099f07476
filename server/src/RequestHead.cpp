/*
 * Reads a request head in one pass over the bytes received so far, and stops at the first that is
 * not in the plain form. No state is kept between calls: after `more` the caller passes the longer
 * input and reading starts again from its first byte. The character tables decide what names and
 * values may hold. The text fields of the result are views into the input, so they last only as
 * long as that buffer stays put.
 */
#include "RequestHead.h"

namespace zem::server {

namespace {

// Character classes by table: the reader looks at every byte of every request.
struct Classes {
  bool token[256] = {};  // header names and methods
  bool value[256] = {};  // header values: visible ASCII, space and tab
};

constexpr Classes MakeClasses() {
  Classes c;
  for (int i = 'a'; i <= 'z'; ++i) c.token[i] = true;
  for (int i = 'A'; i <= 'Z'; ++i) c.token[i] = true;
  for (int i = '0'; i <= '9'; ++i) c.token[i] = true;
  for (char x : std::string_view("!#$%&'*+-.^_`|~")) c.token[static_cast<unsigned char>(x)] = true;
  for (int i = 0x20; i < 0x7F; ++i) c.value[i] = true;
  c.value['\t'] = true;
  return c;
}

constexpr Classes kClasses = MakeClasses();

bool IsTokenChar(unsigned char c) { return kClasses.token[c]; }

bool SameName(std::string_view a, std::string_view lower) {
  // `lower` must be given in lower case: only `a` is folded.
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// One field kept by name: a second copy of it is not plain.
bool Keep(std::string_view& slot, bool& seen, std::string_view value) {
  if (seen) return false;
  seen = true;
  slot = value;
  return true;
}

}  // namespace

HeadParse ParseRequestHead(std::string_view in, size_t maxHead, RequestHead& out) {
  out = RequestHead{};
  // Past the limit, or at the end of what has arrived: more if the head may
  // still turn out plain, otherwise the general parser's.
  const size_t n = in.size() < maxHead ? in.size() : maxHead;
  // With a limit of 8192, 300 bytes that run out may still grow into a head, but 8192 or more
  // cannot.
  const auto end = [&] { return in.size() < maxHead ? HeadParse::more : HeadParse::other; };
  size_t i = 0;
  while (i < n && in[i] != ' ') {
    if (!IsTokenChar(static_cast<unsigned char>(in[i]))) return HeadParse::other;
    ++i;
  }
  // POST is the longest method taken, so five bytes without a space can no longer become one.
  if (i == n) return i > 4 ? HeadParse::other : end();
  out.method = in.substr(0, i);
  if (out.method != "GET" && out.method != "POST") return HeadParse::other;
  const size_t targetAt = ++i;
  while (i < n && in[i] != ' ') {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c <= 0x20 || c >= 0x7F) return HeadParse::other;
    ++i;
  }
  if (i == n) return end();
  out.target = in.substr(targetAt, i - targetAt);
  if (out.target.empty() || out.target[0] != '/') return HeadParse::other;
  ++i;
  static constexpr std::string_view kVersion = "HTTP/1.1\r\n";
  // Compared byte by byte so that a version cut short, such as HTTP/1, asks for more instead of
  // being refused.
  for (size_t k = 0; k < kVersion.size(); ++k, ++i) {
    if (i == n) return end();
    if (in[i] != kVersion[k]) return HeadParse::other;
  }
  bool length = false, type = false, auth = false, encoding = false, etag = false, forwarded = false;
  for (;;) {
    if (i == n) return end();
    // Each turn starts at the beginning of a line, so a CR here can only be the empty line that
    // ends the head.
    if (in[i] == '\r') {
      if (i + 1 == n) return end();
      if (in[i + 1] != '\n') return HeadParse::other;
      out.headBytes = i + 2;
      return HeadParse::done;
    }
    const size_t nameAt = i;
    while (i < n && in[i] != ':') {
      if (!IsTokenChar(static_cast<unsigned char>(in[i]))) return HeadParse::other;
      ++i;
    }
    if (i == n) return end();
    if (i == nameAt) return HeadParse::other;
    const std::string_view name = in.substr(nameAt, i - nameAt);
    ++i;
    while (i < n && (in[i] == ' ' || in[i] == '\t')) ++i;
    const size_t valueAt = i;
    while (i < n && in[i] != '\r') {
      // CR and LF are not in the table, so a line ended by LF alone goes to the general parser.
      if (!kClasses.value[static_cast<unsigned char>(in[i])]) return HeadParse::other;
      ++i;
    }
    // Covers both the end of input inside the value and a CR whose LF has not come yet.
    if (i + 1 >= n) return end();
    if (in[i + 1] != '\n') return HeadParse::other;
    size_t valueEnd = i;
    while (valueEnd > valueAt && (in[valueEnd - 1] == ' ' || in[valueEnd - 1] == '\t')) --valueEnd;
    const std::string_view value = in.substr(valueAt, valueEnd - valueAt);
    // If the input ends right here, the fold check below is passed over, but the next turn returns
    // through end(), so no head is accepted without it.
    i += 2;
    // A folded continuation line is not plain.
    if (i < n && (in[i] == ' ' || in[i] == '\t')) return HeadParse::other;
    if (SameName(name, "content-length")) {
      // Fifteen digits stay below 10^15, so the sum below cannot overflow 64 bits; "42" goes 0, 4,
      // 42.
      if (length || value.empty() || value.size() > 15) return HeadParse::other;
      length = true;
      for (char c : value) {
        if (c < '0' || c > '9') return HeadParse::other;
        out.contentLength = out.contentLength * 10 + static_cast<uint64_t>(c - '0');
      }
    } else if (SameName(name, "content-type")) {
      if (!Keep(out.contentType, type, value)) return HeadParse::other;
    } else if (SameName(name, "authorization")) {
      if (!Keep(out.authorization, auth, value)) return HeadParse::other;
    } else if (SameName(name, "accept-encoding")) {
      if (!Keep(out.acceptEncoding, encoding, value)) return HeadParse::other;
    } else if (SameName(name, "if-none-match")) {
      if (!Keep(out.ifNoneMatch, etag, value)) return HeadParse::other;
    } else if (SameName(name, "x-forwarded-for")) {
      if (!Keep(out.forwardedFor, forwarded, value)) return HeadParse::other;
    } else if (SameName(name, "connection")) {
      // Only the default of HTTP/1.1 is plain; "close" and upgrades are not.
      if (!SameName(value, "keep-alive")) return HeadParse::other;
    } else if (SameName(name, "transfer-encoding") || SameName(name, "expect") || SameName(name, "upgrade")) {
      return HeadParse::other;
    }
  }
}

}  // namespace zem::server
