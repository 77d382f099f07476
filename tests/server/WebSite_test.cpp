// The browser build served by the real server beside the scores: types,
// compression, revalidation, and nothing outside the folder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "server/ServerProcess.h"
#include "web/WebSite.h"

using namespace zem::test;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as given. The temporary stream closes at the end of the statement,
// so the file is complete on return.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Unpacks in a single call, so the result must fit the buffer of 1 MiB; the module of these tests
// has 30008 bytes. Longer, cut off or differently packed input returns the marker text, which then
// fails the caller's comparison.
std::string Gunzip(const std::string& in) {
  z_stream z{};
  // 15 is the largest window; adding 16 makes zlib accept the gzip format only, not its own.
  inflateInit2(&z, 15 + 16);
  std::string out(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "(not gzip)";
}

// Each line in headers must bring its own line break. The target goes out untouched, so ".."
// reaches the server as written.
std::string GetRequest(const std::string& target, const std::string& headers = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

class WebSiteTest : public ::testing::Test {
 protected:
  // The site is written before the server starts, because WebSite throws when its folder is
  // missing.
  void SetUp() override {
    ServerProcess::FreshDatabase();
    site_ = fs::path(dir_.Path()) / "site";
    // A module long and repetitive enough to compress, like a real one.
    std::string module("\0asm\1\0\0\0", 8);
    // 2000 pieces of 15 bytes after a header of 8 give 30008 bytes.
    for (int i = 0; i < 2000; ++i) module += "function body " + std::to_string(i % 7);
    module_ = module;
    Write(site_ / "index.html", "<!doctype html><title>game</title>" + std::string(400, ' '));
    Write(site_ / "zembrick.wasm", module_);
    Write(site_ / "zembrick.js", "var Module = {};" + std::string(300, ';'));
    Write(site_ / "levels" / "index.html", "<p>levels</p>");
    Write(site_ / ".hidden", "secret");
    Write(fs::path(dir_.Path()) / "outside.txt", "outside");
    // Inside the folder by its name, outside by its target.
    fs::create_symlink(fs::path(dir_.Path()) / "outside.txt", site_ / "link.txt");
    // The server's data lies beside the site, not in it.
    fs::create_directories(fs::path(dir_.Path()) / "data");
    server_ = std::make_unique<ServerProcess>(dir_.Path() + "/data", "[web]\ndir = \"" + site_.string() + "\"\n");
    server_->Start();
    client_ = std::make_unique<HttpClient>(server_->Port());
  }
  // server_ is still null if SetUp failed before creating it.
  void TearDown() override {
    if (HasFailure() && server_) std::cerr << "server log:\n" << server_->Log();
  }

  // Declared first, so it outlives the server that uses the folder.
  TempDir dir_;
  fs::path site_;
  std::string module_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(WebSiteTest, FilesComeWithTheirTypesCompressedWhenTheBrowserTakesIt) {
  HttpAnswer plain = client_->Raw(GetRequest("/zembrick.wasm"));
  ASSERT_EQ(plain.status, 200);
  EXPECT_EQ(plain.headers["content-type"], "application/wasm");
  EXPECT_EQ(plain.headers.count("content-encoding"), 0u);
  EXPECT_EQ(plain.body, module_);
  // no-cache lets the browser keep a copy but makes it ask each time, which the ETag then answers
  // cheaply.
  EXPECT_EQ(plain.headers["cache-control"], "no-cache");
  // Needed on the plain answer too: a shared cache must not hand one form of the file to a browser
  // that asked for the other.
  EXPECT_EQ(plain.headers["vary"], "Accept-Encoding");

  HttpAnswer packed = client_->Raw(GetRequest("/zembrick.wasm", "Accept-Encoding: gzip, deflate, br\r\n"));
  ASSERT_EQ(packed.status, 200);
  EXPECT_EQ(packed.headers["content-encoding"], "gzip");
  // Below 7502 bytes, a quarter of the module.
  EXPECT_LT(packed.body.size(), module_.size() / 4);
  EXPECT_EQ(Gunzip(packed.body), module_);

  // A folder's address gives its index.html, and a query does not change which file is meant.
  const struct {
    const char* target;
    const char* type;
  } pages[] = {{"/", "text/html; charset=utf-8"},
               {"/index.html?from=share", "text/html; charset=utf-8"},
               {"/levels/", "text/html; charset=utf-8"},
               {"/zembrick.js", "text/javascript; charset=utf-8"}};
  for (const auto& p : pages) {
    HttpAnswer a = client_->Raw(GetRequest(p.target));
    EXPECT_EQ(a.status, 200) << p.target;
    EXPECT_EQ(a.headers["content-type"], p.type) << p.target;
  }
}

TEST_F(WebSiteTest, AnUnchangedFileIsRevalidatedWithoutItsBody) {
  HttpAnswer first = client_->Raw(GetRequest("/zembrick.wasm"));
  // Kept with its quotes, since If-None-Match has to repeat the tag exactly.
  const std::string tag = first.headers["etag"];
  ASSERT_FALSE(tag.empty());
  const HttpAnswer again = client_->Raw(GetRequest("/zembrick.wasm", "If-None-Match: " + tag + "\r\n"));
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  // A tag that does not match brings the whole file again.
  const HttpAnswer other = client_->Raw(GetRequest("/zembrick.wasm", "If-None-Match: \"0000\"\r\n"));
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(other.body, module_);
}

TEST_F(WebSiteTest, NothingOutsideTheFolderOrHiddenIsServedAndScoresStillAnswer) {
  // "%2e%2e" is ".." once decoded, and the last path climbs out from a folder that does exist. All
  // get the same 404 as the plainly missing /nothing.js.
  for (const char* target : {"/../outside.txt", "/link.txt", "/.hidden", "/%2e%2e/outside.txt", "/nothing.js",
                             "/levels/../../outside.txt"}) {
    const HttpAnswer a = client_->Raw(GetRequest(target));
    EXPECT_EQ(a.status, 404) << target;
    // The word is both the file's content and part of its name, so an error page that repeats the
    // path would fail as well.
    EXPECT_EQ(a.body.find("outside"), std::string::npos) << target;
  }
  // The page's files are for reading; the score scripts keep their own answers.
  EXPECT_NE(client_->Post("/index.html", "a=1").status, 200);
  const HttpAnswer post =
      client_->Post("/PostScoreZR.php", EncodeForm(PostFields("a1b2c3d4e5f60718", "Web", 420, "VN")));
  EXPECT_EQ(post.status, 200);
  EXPECT_EQ(post.body, "Done");
}

// The name matches in any case and at any place in the list, and "*" stands for gzip too. A weight
// of 0 refuses it, 0.5 does not, and an empty header does not accept it.
TEST(WebSiteParts, GzipIsTakenUnlessRefused) {
  const struct {
    const char* header;
    bool takes;
  } cases[] = {{"gzip", true},      {"deflate, gzip;q=0.5", true}, {"GZIP", true}, {"*", true},
               {"gzip;q=0", false}, {"br, deflate", false},        {"", false}};
  for (const auto& c : cases) EXPECT_EQ(zem::server::WebSite::AcceptsGzip(c.header), c.takes) << c.header;
  // The extension is matched without regard to case.
  EXPECT_EQ(zem::server::WebSite::TypeOf("A/B.WASM"), "application/wasm");
  EXPECT_EQ(zem::server::WebSite::TypeOf("zembrick.data"), "application/octet-stream");
  // A wrong folder shows at construction, not at the first request.
  EXPECT_THROW(zem::server::WebSite("/nonexistent-folder-for-web"), std::runtime_error);
}

}  // namespace
