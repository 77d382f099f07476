// End to end: the real server on a loopback port, driven as the game drives it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "server/ServerProcess.h"

using namespace zem::test;

namespace {

// Makes a 16-character id, the fixed 8 characters followed by n as 8 hex digits: Id(10) ends in
// 0000000a. The same n gives the same player.
std::string Id(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "a1b2c3d4%08x", n);
  return buf;
}

// Empty text gives no lines, and a final newline adds no extra entry, so tests that care about a
// trailing newline compare the whole text instead.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Keeps empty fields: "a;;b" gives three parts and an empty string gives one. The number of parts
// is thus the number of separators plus one, which the format checks rely on.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// This is 26 bytes long, and the chunked request further down spells that length out as hex 1a, so
// the two must change together.
const std::string kWorld = "table=useZembrick&limit=30";

class ServerTest : public ::testing::Test {
 protected:
  // With PostgreSQL the tests share one database, so the schema is emptied before each test.
  void SetUp() override { ServerProcess::FreshDatabase(); }
  void TearDown() override {
    if (HasFailure() && server_) std::cerr << "server log:\n" << server_->Log();
  }
  // server_ is set before Start runs, so if Start throws, TearDown can still print the log. The
  // client comes last because the port is known only once the server listens.
  void StartServer(const std::string& config = "") {
    client_.reset();
    server_ = std::make_unique<ServerProcess>(dir_.Path(), config);
    server_->Start();
    client_ = std::make_unique<HttpClient>(server_->Port());
  }
  // Stops and starts on the same data folder without emptying the database. The default listen
  // address asks for a free port each time, so the old client cannot be kept.
  void Restart() {
    client_.reset();
    ASSERT_EQ(server_->Stop(), 0);
    server_->Start();
    client_ = std::make_unique<HttpClient>(server_->Port());
  }
  HttpAnswer Send(const Fields& post) { return client_->Post("/PostScoreZR.php", EncodeForm(post)); }
  // A failed ASSERT leaves only this helper. The test itself goes on, so later mismatches may just
  // follow from a post that was not stored.
  void Store(const Fields& post) {
    const HttpAnswer a = Send(post);
    ASSERT_EQ(a.status, 200);
    ASSERT_EQ(a.body, "Done");
  }
  std::string World() { return client_->Post("/GetScoreZR.php", kWorld).body; }
  std::string Race() { return client_->Post("/GetDataMultiplayerZR.php", kWorld).body; }
  std::string Country(const std::string& code) {
    return client_->Post("/GetScoreCountryZR.php", kWorld + "&country=" + code).body;
  }

  // Members are destroyed in reverse order: the connection closes, then the server is killed, and
  // only then is its folder removed.
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(ServerTest, EveryEndpointAnswersInTheGamesFormat) {
  StartServer();
  // The PostgreSQL run of this suite must really be on PostgreSQL.
  EXPECT_NE(server_->Log().find(ServerProcess::OnPostgres() ? "storage: postgresql" : "storage: sqlite"),
            std::string::npos);
  // An empty board answers "null", which the game reads as "no list".
  EXPECT_EQ(World(), "null");
  // The other two lists must give the same "null" for an empty board.
  EXPECT_EQ(Race(), "null");
  EXPECT_EQ(Country("ES"), "null");

  Store(PostFields(Id(1), "Ana", 1200, "ES", 2, 1, 0, "https://pic.example/ana.png"));
  Store(PostFields(Id(2), "Bao", 5000, "VN", 0, 3, 1));
  Store(PostFields(Id(3), "Carla", 800, "ES", 5));
  // A list of fewer than 30 is just the records there are, best first, no trailing line.
  EXPECT_EQ(World(), "Bao;Null;5000\nAna;https://pic.example/ana.png;1200\nCarla;Null;800");
  // Ana and Carla posted from ES, and Bao, though best overall, must not appear here. The code is
  // matched without regard to case.
  EXPECT_EQ(Country("ES"), "Ana;https://pic.example/ana.png;1200\nCarla;Null;800");
  EXPECT_EQ(Country("es"), Country("ES"));
  EXPECT_EQ(Country("VN"), "Bao;Null;5000");
  // The race list ranks by wins and leaves out players who never won.
  EXPECT_EQ(Race(), "Carla;Null;5\nAna;https://pic.example/ana.png;2");
  EXPECT_EQ(client_->Post("/GetScoreZR.php", "table=useZembrick&limit=2").body,
            "Bao;Null;5000\nAna;https://pic.example/ana.png;1200");
  // A list goes out as one ready answer on a keep-alive connection; an
  // HTTP/1.0 client or one that closes gets the same list, and the close.
  for (const char* form :
       {"POST /GetScoreZR.php HTTP/1.0\r\n", "POST /GetScoreZR.php HTTP/1.1\r\nConnection: close\r\n"}) {
    // Each form gets a connection of its own, since the server is expected to close it after the
    // answer.
    HttpClient once(server_->Port());
    HttpAnswer a =
        once.Raw(std::string(form) + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 std::to_string(kWorld.size()) + "\r\n\r\n" + kWorld);
    EXPECT_EQ(a.status, 200) << form;
    EXPECT_EQ(a.body, World()) << form;
    EXPECT_EQ(a.headers.at("content-type"), "text/plain; charset=utf-8");
    // A missing header reads as an empty string and passes too; only a promise to keep the
    // connection open fails.
    EXPECT_NE(a.headers["connection"], "keep-alive") << form;
  }
  HttpAnswer kept = client_->Post("/GetScoreZR.php", kWorld);
  EXPECT_EQ(kept.headers["content-type"], "text/plain; charset=utf-8");
  EXPECT_EQ(kept.headers["content-length"], std::to_string(kept.body.size()));

  char today[16];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The first field of both daily answers is the date in UTC, so the expected value must not use
  // local time.
  gmtime_r(&now, &tm);
  std::strftime(today, sizeof today, "%Y%m%d", &tm);
  const auto mission = Split(client_->Post("/GetMissions.php", "table=MissionsiRun").body, ';');
  // Must be an ASSERT, because the fields are indexed right after it.
  ASSERT_EQ(mission.size(), 6u);
  EXPECT_EQ(mission[0], today);
  const auto challenge = Split(client_->Post("/GetChallenge.php", "table=ChallengeiRun").body, ';');
  ASSERT_EQ(challenge.size(), 5u);
  EXPECT_EQ(challenge[0], today);
  // The last of the five challenge fields is itself a pair separated by a comma.
  EXPECT_EQ(Split(challenge[4], ',').size(), 2u);

  HttpAnswer link = client_->Get("/Others/ChangeLink.php?index=0");
  EXPECT_EQ(link.status, 302);
  EXPECT_EQ(link.headers["location"], "https://zembrick.example/store");
  // An index with no page behind it is a 404, not a redirect to some default page.
  EXPECT_EQ(client_->Get("/Others/ChangeLink.php?index=7").status, 404);
  EXPECT_EQ(client_->Get("/health").body, "ok");
}

TEST_F(ServerTest, NamesWithQuotesBackslashesAndBracesAreKeptAsSent) {
  StartServer();
  // Posts of one batch travel together, these characters included.
  const std::string odd[] = {"Ana \"the\" \\fast\\", "{Bao}, NULL", "C\\\"d"};
  // Each thread has its own client, because a client holds one socket and one read buffer. The
  // scores 300, 299 and 298 fix the order of the list, whichever post arrives first.
  std::vector<std::thread> senders;
  for (int i = 0; i < 3; ++i)
    senders.emplace_back([&, i] {
      HttpClient c(server_->Port());
      EXPECT_EQ(c.Post("/PostScoreZR.php", EncodeForm(PostFields(Id(i), odd[i], 300 - i, "ES"))).body, "Done");
    });
  for (auto& t : senders) t.join();
  const std::string want = odd[0] + ";Null;300\n" + odd[1] + ";Null;299\n" + odd[2] + ";Null;298";
  EXPECT_EQ(World(), want);
  // The new process can know the names only from storage, so this checks the write and the read
  // back as well as the answer from the running server.
  Restart();
  EXPECT_EQ(World(), want);
}

TEST_F(ServerTest, APostAskingToContinueIsAnswered) {
  StartServer();
  const std::string body = EncodeForm(PostFields(Id(1), "Ana", 10, "ES"));
  HttpClient c(server_->Port());
  // The go-ahead comes first, then, once the body is sent, the answer.
  const HttpAnswer goAhead = c.Raw(
      "POST /PostScoreZR.php HTTP/1.1\r\nHost: s\r\nContent-Type: "
      "application/x-www-form-urlencoded\r\nExpect: 100-continue\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n");
  // The interim answer has no Content-Length, so Raw takes it as complete after its headers and
  // leaves the connection ready for the body.
  EXPECT_EQ(goAhead.status, 100);
  // Only the body bytes go out here; they complete the request whose headers were sent above.
  const HttpAnswer done = c.Raw(body);
  EXPECT_EQ(done.status, 200);
  EXPECT_EQ(done.body, "Done");
}

TEST_F(ServerTest, LinksAndIconComeFromSettings) {
  {
    // The config names the icon without a folder, so the file must be in the data folder. The
    // inner block closes the stream, which writes the bytes out before the server starts.
    std::ofstream icon(dir_.Path() + "/icon.png", std::ios::binary);
    icon << "\x89PNG fake picture";
  }
  StartServer("[links]\npages = [\"https://a.example/store\", \"https://b.example/rate\"]\nicon_file = \"icon.png\"\n");
  EXPECT_EQ(client_->Get("/Others/ChangeLink.php?index=1").headers["location"], "https://b.example/rate");
  HttpAnswer icon = client_->Get("/Others/IconGame.png");
  EXPECT_EQ(icon.status, 200);
  EXPECT_EQ(icon.headers["content-type"], "image/png");
  EXPECT_EQ(icon.body, "\x89PNG fake picture");
}

TEST_F(ServerTest, ListsHoldTheThirtyBest) {
  StartServer();
  // Scores run from 100 for P0 to 440 for P34, so the best thirty are P34 down to P5 at 150. Wins
  // are i % 4, which is 0 for the nine players 0, 4, up to 32.
  for (int i = 0; i < 35; ++i) Store(PostFields(Id(i), "P" + std::to_string(i), 100 + i * 10, "ES", i % 4));
  const auto world = Lines(World());
  ASSERT_EQ(world.size(), 30u);
  EXPECT_EQ(world.front(), "P34;Null;440");
  EXPECT_EQ(world.back(), "P5;Null;150");
  // Every player is from ES at this point, so the country list must equal the world list.
  EXPECT_EQ(Lines(Country("ES")), world);
  EXPECT_EQ(Lines(Race()).size(), 26u);  // 35 players, 9 of them with no win

  // The best player of a full country list moves away: the 31st moves up.
  Store(PostFields(Id(34), "P34", 440, "VN"));
  // With P34 gone the list runs from P33 to P4, whose score is 100 + 4 * 10 = 140. P4 was below
  // the cut before, so a list that only drops the leaving player would show 29 lines.
  const auto es = Lines(Country("ES"));
  ASSERT_EQ(es.size(), 30u);
  EXPECT_EQ(es.front(), "P33;Null;430");
  EXPECT_EQ(es.back(), "P4;Null;140");
  EXPECT_EQ(Country("VN"), "P34;Null;440");
}

TEST_F(ServerTest, PostsMergeAndADoneResetsNothing) {
  StartServer();
  Store(PostFields(Id(1), "Ana", 900, "ES", 2, 1, 0));
  // The game sends 0/0/0 after a "Done": totals stay; a lower score never lowers the best.
  Store(PostFields(Id(1), "Ana Maria", 300, "PT", 0, 0, 0, "http://pic.example/a"));
  // Name and avatar come from the latest post, while the score stays at the higher 900.
  EXPECT_EQ(World(), "Ana Maria;http://pic.example/a;900");
  EXPECT_EQ(Race(), "Ana Maria;http://pic.example/a;2");
  // The player moved from ES to PT with the second post, so the old country's list must lose the
  // record and not keep a copy.
  EXPECT_EQ(Country("ES"), "null");
  EXPECT_EQ(Country("PT"), "Ana Maria;http://pic.example/a;900");
  // 950 beats 900, and the wins add up: 2 + 0 + 1 = 3. The avatar goes back to Null because this
  // post sends the default.
  Store(PostFields(Id(1), "Ana", 950, "PT", 1, 0, 0));
  EXPECT_EQ(World(), "Ana;Null;950");
  EXPECT_EQ(Race(), "Ana;Null;3");
}

TEST_F(ServerTest, NamesAreCleanedSoTheLineFormatHolds) {
  StartServer();
  // Each pair is the name sent and the name shown. The limit is 24 characters, not bytes: the
  // Japanese name has 26 characters and keeps 24, which is 72 bytes in UTF-8.
  const std::pair<std::string, std::string> cases[] = {
      {"a;b\nc\rd\te", "abcde"},
      {"  Zoé  ", "Zoé"},
      {"\x7f\x01X\xc2\x85Y\xe2\x80\xa8Z", "XYZ"},  // DEL, C0, NEL and line separator dropped
      {std::string(40, 'x'), std::string(24, 'x')},
      {"日本語の名前がとても長いプレイヤーのためのテストです", "日本語の名前がとても長いプレイヤーのためのテスト"},
  };
  int n = 0;
  for (const auto& [sent, shown] : cases) {
    SCOPED_TRACE(sent);
    ++n;
    // Each case uses a new player and a score one lower than the last, so its record is the last
    // line of the list.
    Store(PostFields(Id(n), sent, 10'000 - n, "Null"));
    EXPECT_EQ(Split(Lines(World()).back(), ';')[0], shown);
  }
  // "Null" is accepted as a country and has a list of its own, which must hold one line per case.
  EXPECT_EQ(Lines(Country("Null")).size(), std::size(cases));
}

TEST_F(ServerTest, BadInputIsRefusedAndChangesNothing) {
  StartServer("[http]\nmax_body_bytes = 1024\n");
  Store(PostFields(Id(1), "Ana", 500, "ES", 1));
  const std::string world = World(), race = Race(), es = Country("ES");

  // Builds a post that would be valid except for one field. It uses Ana's id with a much higher
  // score and more wins, so a post that got through would show in the lists compared at the end.
  auto with = [](const std::string& field, const std::string& value) {
    Fields f = PostFields(Id(1), "Eve", 999'999, "ES", 50);
    for (auto& [k, v] : f)
      if (k == field) v = value;
    return EncodeForm(f);
  };
  // The same post with one field left out altogether, which is a different case from sending it
  // empty.
  auto without = [](const std::string& field) {
    Fields f = PostFields(Id(1), "Eve", 999'999, "ES", 50), out;
    for (auto& kv : f)
      if (kv.first != field) out.push_back(kv);
    return EncodeForm(out);
  };
  struct Case {
    const char* what;
    std::string path, body;
    int status;
  };
  const Case cases[] = {
      {"unknown table", "/PostScoreZR.php", with("table", "users"), 400},
      {"missing idUser", "/PostScoreZR.php", without("idUser"), 400},
      {"missing score", "/PostScoreZR.php", without("score"), 400},
      {"missing fail", "/PostScoreZR.php", without("fail"), 400},
      {"score with a fraction", "/PostScoreZR.php", with("score", "12.5"), 400},
      {"negative score", "/PostScoreZR.php", with("score", "-5"), 400},
      {"score out of range", "/PostScoreZR.php", with("score", "99999999999"), 400},
      {"score with text", "/PostScoreZR.php", with("score", "1e6"), 400},
      {"win out of range", "/PostScoreZR.php", with("win", "100000"), 400},
      {"idUser too short", "/PostScoreZR.php", with("idUser", "abc"), 400},
      {"idUser with SQL", "/PostScoreZR.php", with("idUser", "1' OR '1'='1"), 400},
      {"idUser Null", "/PostScoreZR.php", with("idUser", "Null"), 400},
      {"name only separators", "/PostScoreZR.php", with("name", ";\n;"), 400},
      {"name not UTF-8", "/PostScoreZR.php", with("name", "\xff\xfe"), 400},
      {"avatar not http", "/PostScoreZR.php", with("avatar", "javascript:alert(1)"), 400},
      {"avatar with a separator", "/PostScoreZR.php", with("avatar", "https://x.example/a;b"), 400},
      {"avatar empty", "/PostScoreZR.php", with("avatar", ""), 400},
      {"country of three letters", "/PostScoreZR.php", with("country", "ESP"), 400},
      {"country with digits", "/PostScoreZR.php", with("country", "E1"), 400},
      {"broken escape", "/PostScoreZR.php", "table=useZembrick&name=%zz", 400},
      {"field twice", "/PostScoreZR.php", with("score", "1") + "&score=999999", 400},
      {"body over the limit", "/PostScoreZR.php", with("name", std::string(2000, 'x')), 413},
      {"not a url-encoded form", "/PostScoreZR.php", "", 415},
      {"list of unknown table", "/GetScoreZR.php", "table=other&limit=30", 400},
      {"list without limit", "/GetScoreZR.php", "table=useZembrick", 400},
      {"country list without country", "/GetScoreCountryZR.php", kWorld, 400},
      {"missions of the wrong table", "/GetMissions.php", "table=useZembrick", 400},
      {"challenge of the wrong table", "/GetChallenge.php", "table=MissionsiRun", 400},
      {"unknown script", "/DropTable.php", kWorld, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 415 case has no body in the table, as its form is fine and only the content type is
    // wrong. It is sent with a valid score so that the type is the one reason to refuse it.
    HttpAnswer a = c.status == 415 ? client_->Post(c.path, with("score", "1"), "multipart/form-data; boundary=x")
                                   : client_->Post(c.path, c.body);
    EXPECT_EQ(a.status, c.status);
    // rfind with position 0 can match only at the start, so this asks for the prefix "Error: ".
    EXPECT_EQ(a.body.rfind("Error: ", 0), 0u) << a.body;
    // A refusal may end the connection, for instance when the body is over the limit. A new client
    // gives the next case a new connection and an empty buffer.
    if (a.status == 0 || a.headers["connection"] == "close") client_ = std::make_unique<HttpClient>(server_->Port());
  }
  // The list scripts take their form by POST; the same fields in a GET query are refused with 405.
  EXPECT_EQ(client_->Get("/GetScoreZR.php?" + kWorld).status, 405);
  const HttpAnswer garbage = client_->Raw("NOT HTTP AT ALL\r\n\r\n");
  EXPECT_EQ(garbage.status, 400);
  EXPECT_EQ(garbage.body, "Error: bad request");
  // The final reads use a new connection, so they do not depend on what the server did with the
  // one that carried garbage.
  client_ = std::make_unique<HttpClient>(server_->Port());
  EXPECT_EQ(World(), world);
  EXPECT_EQ(Race(), race);
  EXPECT_EQ(Country("ES"), es);
}

// Clients may send the next requests before reading the answers, and a
// request may arrive in pieces: each is answered once, in order, and a list
// read after a "Done" in the same stream already shows that post.
TEST_F(ServerTest, RequestsSentTogetherOrInPiecesAreAnsweredInOrder) {
  StartServer();
  Store(PostFields(Id(1), "Ann", 500, "US"));
  auto request = [](const std::string& path, const std::string& body, const std::string& head = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: s\r\n" + head +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  };
  const std::string read = request("/GetScoreZR.php", kWorld);
  // 1a is the chunk size in hex, 26, the length of kWorld. The zero-size chunk then ends the body.
  const std::string chunked =
      "POST /GetScoreZR.php HTTP/1.1\r\nHost: s\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + kWorld +
      "\r\n0\r\n\r\n";
  // Six requests go out before an answer is read. The first list read comes before Ben's post and
  // the next two after it, so the answers show whether the order was kept.
  ASSERT_TRUE(client_->SendOnly(read + request("/PostScoreZR.php", EncodeForm(PostFields(Id(2), "Ben", 900, "US"))) +
                                read + chunked + request("/GetScoreZR.php", "table=nope&limit=30") +
                                request("/GetScoreZR.php", "table=useZembrick&limit=1")));
  struct Expected {
    int status;
    std::string body;
  };
  const Expected answers[] = {{200, "Ann;Null;500"},
                              {200, "Done"},
                              {200, "Ben;Null;900\nAnn;Null;500"},
                              {200, "Ben;Null;900\nAnn;Null;500"},  // read by the general parser
                              {400, "Error: unknown table"},
                              {200, "Ben;Null;900"}};
  // Raw("") sends nothing and takes the next answer from the buffer or the socket. The refused
  // fifth request must not close the connection, or the sixth answer would be lost.
  for (const Expected& e : answers) {
    const HttpAnswer a = client_->Raw("");
    EXPECT_EQ(a.status, e.status);
    EXPECT_EQ(a.body, e.body);
  }
  // In pieces, cut inside the request line, a header name and the body.
  const std::string country = request("/GetScoreCountryZR.php", kWorld + "&country=us");
  // 3 cuts inside "POST". The request line takes 38 bytes with its line end, so 40 cuts after "Ho"
  // of the Host header. The last cut leaves "y=us" of the body for the second piece.
  for (size_t cut : {3u, 40u, static_cast<unsigned>(country.size() - 4)}) {
    ASSERT_TRUE(client_->SendOnly(country.substr(0, cut)));
    // The pause gives the server time to read the first piece by itself; sent back to back, the
    // two could arrive as one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const HttpAnswer a = client_->Raw(country.substr(cut));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "Ben;Null;900\nAnn;Null;500");
    EXPECT_EQ(a.headers.at("content-type"), "text/plain; charset=utf-8");
  }
}

TEST_F(ServerTest, TooManyRequestsFromOneAddressAreRefused) {
  StartServer("[rate_limit]\nper_second = 0.5\nburst = 5\n");
  int refused = 0;
  for (int i = 0; i < 8; ++i) {
    const HttpAnswer a = client_->Post("/GetScoreZR.php", kWorld);
    if (a.status == 429) {
      ++refused;
      EXPECT_EQ(a.body, "Error: too many requests");
    }
  }
  // The burst lets 5 of the 8 requests through and the other 3 are refused. At 0.5 per second the
  // next one is allowed only after 2 seconds, so the loop has to finish faster than that.
  EXPECT_EQ(refused, 3);
  // Posts draw on the same allowance as list reads, so this one is refused although it is the
  // first post.
  const HttpAnswer post = Send(PostFields(Id(1), "Ana", 10, "ES"));
  EXPECT_EQ(post.status, 429);
  EXPECT_EQ(client_->Get("/health").status, 200);  // the health check is never limited
}

TEST_F(ServerTest, BehindATrustedProxyTheLimitCountsEachClient) {
  StartServer("[rate_limit]\nper_second = 0.5\nburst = 2\n[http]\ntrusted_proxies = [\"127.0.0.1\"]\n");
  // Goes through Raw because Get has no way to add a header. All requests share one connection, so
  // only the forwarded address tells the clients apart.
  auto from = [&](const std::string& client) {
    return client_
        ->Raw("GET /Others/ChangeLink.php?index=0 HTTP/1.1\r\nHost: s\r\nX-Forwarded-For: " + client + "\r\n\r\n")
        .status;
  };
  EXPECT_EQ(from("203.0.113.7"), 302);
  EXPECT_EQ(from("198.51.100.1, 203.0.113.7"), 302);  // the proxy's own entry is the last one
  // The client ending in .7 has used its burst of 2. Had the first entry of the list been counted
  // instead of the last, the request before would have gone to another client and this one would
  // pass.
  EXPECT_EQ(from("203.0.113.7"), 429);
  // A different client still has its whole burst, so the refusal above is not for the proxy's
  // address.
  EXPECT_EQ(from("203.0.113.8"), 302);
}

TEST_F(ServerTest, RestartKeepsEverything) {
  StartServer();
  // Odd players are from ES and even ones from VN, and player i has i wins, so all the lists have
  // content to compare and P0 is missing from the race list.
  for (int i = 0; i < 5; ++i) Store(PostFields(Id(i), "P" + std::to_string(i), 100 * i, i % 2 ? "ES" : "VN", i));
  const std::string world = World(), race = Race(), es = Country("ES"), vn = Country("VN");
  // The day's mission must also be the same after the restart, not drawn anew.
  const std::string mission = client_->Post("/GetMissions.php", "table=MissionsiRun").body;
  Restart();
  EXPECT_NE(server_->Log().find("stopped"), std::string::npos);
  EXPECT_EQ(World(), world);
  EXPECT_EQ(Race(), race);
  EXPECT_EQ(Country("ES"), es);
  EXPECT_EQ(Country("VN"), vn);
  EXPECT_EQ(client_->Post("/GetMissions.php", "table=MissionsiRun").body, mission);
  // Totals go on from where they were.
  Store(PostFields(Id(4), "P4", 0, "VN", 1));
  // P4 had 4 wins before the restart and one more makes 5. A server that began counting again
  // would show 1.
  EXPECT_EQ(Lines(Race()).front(), "P4;Null;5");
}

// Streams posts from several connections, stops the server with `sig` in the
// middle, starts it again and checks that every post answered "Done" is there.
void StreamThenStop(ServerProcess& server, int sig) {
  constexpr int kPlayers = 12;  // fewer than 30, so every player stays visible in the lists
  // One slot per player, written by that player's thread: the highest score and the number of wins
  // the server has confirmed.
  std::vector<std::atomic<long>> bestDone(kPlayers);
  std::vector<std::atomic<int>> winsDone(kPlayers);
  std::atomic<int> done{0}, badAnswers{0};
  std::vector<std::thread> senders;
  for (int p = 0; p < kPlayers; ++p) {
    senders.emplace_back([&, p] {
      HttpClient c(server.Port());
      // Each post raises the score by one and adds one win, and the next is sent only after the
      // answer. At most one post per player can therefore be without an answer when the server
      // stops.
      for (long score = 1; score < 100'000; ++score) {
        const HttpAnswer a =
            c.Post("/PostScoreZR.php", EncodeForm(PostFields(Id(p), "P" + std::to_string(p), score, "ES", 1)));
        if (a.status == 0) return;  // the server is gone
        if (a.body != "Done") {
          ++badAnswers;  // a stop answers what it took in, never anything else
          return;
        }
        // Counted only after "Done" was read, so these values are a lower limit for what storage
        // must hold.
        bestDone[p] = score;
        ++winsDone[p];
        ++done;
      }
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits until 600 posts are confirmed, so that the stop falls while the senders are still busy.
  // The 5 seconds keep a slow machine from waiting on and on.
  while (done < 600 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (sig == SIGKILL) {
    server.Kill();
  } else {
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.Log().find("stopped"), std::string::npos);
  }
  // The threads end by themselves once the server stops answering. They must be joined before the
  // ASSERT below, which can return early: destroying a thread that is still joinable ends the
  // program. Joining also makes the counters final.
  for (auto& th : senders) th.join();
  ASSERT_GT(done.load(), 0);
  EXPECT_EQ(badAnswers.load(), 0);

  // Starts again on the same storage, so what the lists show now is what survived the stop.
  server.Start();
  HttpClient c(server.Port());
  // A player missing from a list reads as 0, which passes only if none of that player's posts was
  // confirmed.
  std::map<std::string, long> score, wins;
  for (const auto& line : Lines(c.Post("/GetScoreZR.php", kWorld).body))
    score[Split(line, ';')[0]] = std::stol(Split(line, ';')[2]);
  for (const auto& line : Lines(c.Post("/GetDataMultiplayerZR.php", kWorld).body))
    wins[Split(line, ';')[0]] = std::stol(Split(line, ';')[2]);
  for (int p = 0; p < kPlayers; ++p) {
    const std::string name = "P" + std::to_string(p);
    SCOPED_TRACE(name);
    // A post in flight at a kill may have landed without its answer: at least, never less.
    EXPECT_GE(score[name], bestDone[p].load());
    // If 57 was the last confirmed score, 57 and 58 are both right: 58 may have been stored while
    // its answer was lost. A value of 59 was never sent. The same holds for wins.
    EXPECT_LE(score[name], bestDone[p].load() + 1);
    EXPECT_GE(wins[name], winsDone[p].load());
    EXPECT_LE(wins[name], winsDone[p].load() + 1);
  }
}

// SIGKILL cannot be handled, so the server gets no chance to write out what it holds in memory. A
// post must have left the process before its "Done" is sent.
TEST_F(ServerTest, SigkillMidStreamKeepsEveryPostAnsweredDone) {
  StartServer();
  StreamThenStop(*server_, SIGKILL);
}

// SIGTERM lets the server finish, so here the exit status must be 0 and the log must say
// "stopped", on top of the same check of the stored posts.
TEST_F(ServerTest, SigtermMidStreamAnswersWhatItTookAndStopsCleanly) {
  StartServer();
  StreamThenStop(*server_, SIGTERM);
}

TEST_F(ServerTest, ConcurrentPostsForOnePlayerKeepTheHighest) {
  StartServer();
  constexpr int kThreads = 12, kPosts = 25;
  std::atomic<long> highest{0};
  std::atomic<int> stored{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Seeding with the thread number makes each thread send the same scores in every run; only
      // the way the threads interleave changes.
      std::mt19937 rng(static_cast<unsigned>(t));
      HttpClient c(server_->Port());
      for (int i = 0; i < kPosts; ++i) {
        const long s = std::uniform_int_distribution<long>(1, 1'000'000)(rng);
        const HttpAnswer a = c.Post("/PostScoreZR.php", EncodeForm(PostFields(Id(7), "Same", s, "ES", 1)));
        if (a.body != "Done") continue;
        ++stored;
        long h = highest;
        // Raises highest to s unless another thread has already stored more. A failed exchange
        // loads the current value into h, so the condition is tested again with fresh data.
        while (s > h && !highest.compare_exchange_weak(h, s)) {
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  // All 12 * 25 = 300 posts must be confirmed, since the win total below is compared exactly and
  // not as a range.
  ASSERT_EQ(stored.load(), kThreads * kPosts);
  EXPECT_EQ(World(), "Same;Null;" + std::to_string(highest.load()));
  // Each post carries one win, so 300 are expected; an update lost between two connections would
  // show as a lower total.
  EXPECT_EQ(Race(), "Same;Null;" + std::to_string(kThreads * kPosts));
  Restart();
  EXPECT_EQ(World(), "Same;Null;" + std::to_string(highest.load()));
}

}  // namespace

namespace {

// Several servers behind a load balancer share one PostgreSQL database: a
// post answered by one shows in the lists of the other.
TEST_F(ServerTest, ServersOnOneDatabaseShareTheirLists) {
  // On SQLite each server keeps its data in its own folder, so there would be nothing to share.
  if (!ServerProcess::OnPostgres()) GTEST_SKIP() << "needs PostgreSQL (the suite's second run)";
  StartServer();
  // The second server needs its own folder for its config and log. What the two share is the test
  // schema, which SetUp emptied before either started.
  TempDir otherDir;
  ServerProcess other(otherDir.Path());
  other.Start();
  HttpClient otherClient(other.Port());
  auto otherWorld = [&] { return otherClient.Post("/GetScoreZR.php", kWorld).body; };
  // The other server may show a change a little later, so this polls for up to 5 seconds. It
  // returns the last text read, which lets a failed comparison show what the list really held.
  auto waitFor = [](const std::function<std::string()>& read, const std::string& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string got;
    while ((got = read()) != want && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return got;
  };
  Store(PostFields(Id(1), "Ana", 700, "ES", 1));
  Store(PostFields(Id(2), "Bao", 900, "VN"));
  EXPECT_EQ(waitFor(otherWorld, World()), "Bao;Null;900\nAna;Null;700");
  const HttpAnswer a = otherClient.Post("/PostScoreZR.php", EncodeForm(PostFields(Id(1), "Ana", 1000, "ES", 2)));
  ASSERT_EQ(a.body, "Done");
  EXPECT_EQ(waitFor([&] { return World(); }, "Ana;Null;1000\nBao;Null;900"), "Ana;Null;1000\nBao;Null;900");
  // Ana's wins were posted through both servers, 1 here and 2 there, so the total of 3 shows that
  // they add to one record and neither overwrites the other.
  EXPECT_EQ(waitFor([&] { return Race(); }, "Ana;Null;3"), "Ana;Null;3");
  // Commits in quick succession: a notice that lands while the other server
  // is still reading rows back must be heard then, not only with the next one.
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&, t] {
      HttpClient c(server_->Port());
      // Four players with ids 3 to 6 post scores from 10 to 59, and all end with the same line.
      // Together with Ana and Bao that makes the six lines expected below.
      for (int n = 0; n < 50; ++n) c.Post("/PostScoreZR.php", EncodeForm(PostFields(Id(3 + t), "Cid", 10 + n, "DE")));
    });
  for (auto& s : senders) s.join();
  const std::string all = World();
  EXPECT_EQ(Lines(all).size(), 6u);
  // No post follows the last one, so a change the other server missed would not be covered by a
  // later notice, and the wait would run out.
  EXPECT_EQ(waitFor(otherWorld, all), all);
  // Stopped by hand to check for a clean exit; the destructor would use SIGKILL and report
  // nothing.
  EXPECT_EQ(other.Stop(), 0);
}

}  // namespace
