// The server's parts that need no socket: form decoding and encoding, the
// plain request reader, the daily goals and the settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "Config.h"
#include "Form.h"
#include "Goals.h"
#include "RequestHead.h"

using namespace zem::server;

// Calls the server's parsing and checking functions directly in the test process, mostly through
// tables of inputs with expected results, where SCOPED_TRACE adds the failing input to the report.
// The request reader either finishes a head, asks for more bytes or leaves the request to another
// parser. The two loaders, for goals and settings, report bad input by throwing
// std::runtime_error, and the tests search its text. ParseForm returns false instead, and the
// field checks answer with false or nullopt. Settings go through a temporary file because
// LoadConfigFile takes a path, while bad goals are passed as text.
TEST(ServerRequestHead, TakesPlainRequestsAndLeavesTheRestToTheGeneralParser) {
  // The lower-case header name and the spaces around its value are deliberate input: contentType
  // is expected below without them. The length of 26 is that of table=useZembrick&limit=30.
  const std::string list =
      "POST /GetScoreZR.php HTTP/1.1\r\nHost: s\r\ncontent-type:  application/x-www-form-urlencoded \r\n"
      "Content-Length: 26\r\n\r\n";
  struct Case {
    std::string text;
    HeadParse result;
  };
  // One expected result per text. Dropping just the last byte of list, the final line feed,
  // already means more, because the empty line is then incomplete.
  const Case cases[] = {
      {list + "table=useZembrick&limit=30", HeadParse::done},
      {"GET /health HTTP/1.1\r\n\r\n", HeadParse::done},
      {"GET /x HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n", HeadParse::done},
      // Cut anywhere before the empty line: wait for the rest.
      {"", HeadParse::more},
      {"PO", HeadParse::more},
      {"POST /GetScoreZR.php HTTP/1.", HeadParse::more},
      {list.substr(0, list.size() - 1), HeadParse::more},
      {list.substr(0, 60), HeadParse::more},
      // What Beast answers or refuses: other versions and methods, keep-alive
      // not the default, bodies not given by length, malformed lines.
      {"GET /x HTTP/1.0\r\n\r\n", HeadParse::other},
      {"HEAD /x HTTP/1.1\r\n\r\n", HeadParse::other},
      {"DELETE /x HTTP/1.1\r\n\r\n", HeadParse::other},
      {"GET http://s/x HTTP/1.1\r\n\r\n", HeadParse::other},
      {"GET /x HTTP/1.1\r\nConnection: close\r\n\r\n", HeadParse::other},
      {"GET /rooms HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n", HeadParse::other},
      {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", HeadParse::other},
      {"POST /x HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n", HeadParse::other},
      {"POST /x HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n", HeadParse::other},
      {"POST /x HTTP/1.1\r\nContent-Length: 5x\r\n\r\n", HeadParse::other},
      {"POST /x HTTP/1.1\r\nContent-Type: a\r\nContent-Type: b\r\n\r\n", HeadParse::other},
      {"GET /x HTTP/1.1\r\nHost : s\r\n\r\n", HeadParse::other},
      {"GET /x HTTP/1.1\r\nHost: s\r\n folded\r\n\r\n", HeadParse::other},
      {"GET /x HTTP/1.1\nHost: s\n\n", HeadParse::other},
      {"GET /x HTTP/1.1\r\nHost: a\x01b\r\n\r\n", HeadParse::other},
      {"GET /\xc3\xa9 HTTP/1.1\r\n\r\n", HeadParse::other},
      {"NOT HTTP AT ALL\r\n\r\n", HeadParse::other},
      {"GET /x HTTP/1.1\r\nX: " + std::string(300, 'a'), HeadParse::other},  // longer than the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RequestHead head;
    // The limit is 256 bytes. The last case has 17 bytes of request line, 3 of header name and 300
    // of value, 320 in all with no empty line yet, so it gives other where a shorter unfinished
    // head gives more.
    EXPECT_EQ(ParseRequestHead(c.text, 256, head), c.result);
  }
  RequestHead head;
  const std::string forwarded =
      "POST /a?b=1 HTTP/1.1\r\nX-Forwarded-For: 10.0.0.1, 10.0.0.2\r\nAuthorization: Bearer t\r\n"
      "Accept-Encoding: gzip\r\nIf-None-Match: \"e\"\r\n\r\n";
  const std::string withBody = list + "table";  // the fields point into it
  // Only 5 of the announced 26 body bytes are present, yet the result is done: the parser needs a
  // complete head, not a complete body. headBytes marks where the body begins.
  ASSERT_EQ(ParseRequestHead(withBody, 1024, head), HeadParse::done);
  EXPECT_EQ(head.method, "POST");
  EXPECT_EQ(head.target, "/GetScoreZR.php");
  EXPECT_EQ(head.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(head.contentLength, 26u);
  EXPECT_EQ(head.headBytes, list.size());
  ASSERT_EQ(ParseRequestHead(forwarded, 1024, head), HeadParse::done);
  EXPECT_EQ(head.target, "/a?b=1");
  EXPECT_EQ(head.forwardedFor, "10.0.0.1, 10.0.0.2");
  EXPECT_EQ(head.authorization, "Bearer t");
  EXPECT_EQ(head.acceptEncoding, "gzip");
  EXPECT_EQ(head.ifNoneMatch, "\"e\"");
  // The same head object held 26 from the parse before. This request has no Content-Length, so the
  // parser must reset the field and not keep the old value.
  EXPECT_EQ(head.contentLength, 0u);
}

// A plus sign and %21 decode to a space and an exclamation mark. A name without an equals sign
// gets an empty value, and empty pieces between ampersands are skipped. Cut or non-hex escapes and
// a repeated name make the whole form fail.
TEST(ServerForm, DecodesUrlEncodedForms) {
  struct Case {
    const char* text;
    bool ok;
    FormFields fields;
  };
  const Case cases[] = {
      {"a=1&b=x+y%21", true, {{"a", "1"}, {"b", "x y!"}}},
      {"name=%E6%97%A5&empty=&flag", true, {{"name", "\xe6\x97\xa5"}, {"empty", ""}, {"flag", ""}}},
      {"&&a=1&", true, {{"a", "1"}}},
      {"a=%2", false, {}},
      {"a=%", false, {}},
      {"a=%G0", false, {}},
      {"a=1&a=2", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormFields out;
    std::string error;
    EXPECT_EQ(ParseForm(c.text, out, error), c.ok) << error;
    // After a failure only the returned false is checked, so nothing here promises what out then
    // holds.
    if (c.ok) {
      EXPECT_EQ(out, c.fields);
    }
  }
}

// The state value holds the form's own separators, an ampersand, an equals sign, a plus and a
// percent sign. Left unescaped they would split or change the field, and the comparison after
// decoding would fail.
TEST(ServerForm, EncodesWhatItDecodes) {
  const FormFields fields = {{"redirect_uri", "http://127.0.0.1:41234/callback"},
                             {"scope", "user_friends,public_profile"},
                             {"state", "a b&c=d+e%f"},
                             {"name", "\xe6\x97\xa5 ~._-"},
                             {"empty", ""}};
  const std::string text = EncodeForm(fields);
  EXPECT_EQ(text.substr(0, 48), "redirect_uri=http%3A%2F%2F127.0.0.1%3A41234%2Fca");
  // A space must not appear as a plus either, although ParseForm would accept one.
  EXPECT_EQ(text.find_first_of(" +,/:"), std::string::npos) << text;
  FormFields back;
  std::string error;
  ASSERT_TRUE(ParseForm(text, back, error)) << error;
  EXPECT_EQ(back, fields);
}

TEST(ServerForm, FieldChecks) {
  EXPECT_TRUE(IsDeviceId("3f2a9c1e0b7d4e55"));
  EXPECT_TRUE(IsDeviceId("A1B2C3D4-0000-4000-8000-00000000ABCD"));
  EXPECT_FALSE(IsDeviceId("--------------------"));
  // One character too many: 65 are refused even though each of them is a valid one.
  EXPECT_FALSE(IsDeviceId(std::string(65, 'a')));
  // Leading zeros are allowed, and the second argument is the upper bound, so 11 with a bound of
  // 10 gives nullopt.
  EXPECT_EQ(ParseWhole("007", 10), 7);
  EXPECT_EQ(ParseWhole("11", 10), std::nullopt);
  EXPECT_EQ(ParseWhole("", 10), std::nullopt);
  // The digits exceed what int64_t can hold, so the parser must notice the overflow and not wrap
  // round to a number that passes the bound.
  EXPECT_EQ(ParseWhole("9999999999999999999999", INT64_MAX), std::nullopt);
  EXPECT_EQ(NormaliseCountry("vn"), "VN");
  // This exact spelling passes unchanged, while the lower-case form on the next line is refused
  // and not turned into it.
  EXPECT_EQ(NormaliseCountry("Null"), "Null");
  EXPECT_EQ(NormaliseCountry("null"), std::nullopt);
  // The scheme is matched without regard to case, but something must follow it, and a space
  // anywhere spoils the address.
  EXPECT_TRUE(IsAvatar("HTTPS://pic.example/a.png?w=128&h=128", 512));
  EXPECT_FALSE(IsAvatar("https://", 512));
  EXPECT_FALSE(IsAvatar("https://pic.example/a b", 512));
  // An overlong encoding of ';' must not slip through as a separator.
  EXPECT_EQ(CleanName("a\xc0\xbb"
                      "b",
                      24),
            std::nullopt);
}

TEST(ServerGoals, ShippedSetRotatesDailyThroughEveryDefinition) {
  const GoalBook book = GoalBook::Load(ZEM_SERVER_GOALS);
  const int64_t first = GoalBook::DayOf(1'798'156'800, 0);  // 2026-12-25
  std::set<std::string> missions, challenges;
  std::string previous;
  // Runs for as many days as there are missions. If the rotation repeated one within that span,
  // the set would end up smaller than the book and the size check below would fail.
  for (int64_t day = first; day < first + static_cast<int64_t>(book.Missions().size()); ++day) {
    const std::string m = book.MissionRecord(day);
    // Counts separators plus one, so six fields mean five semicolons. A semicolon inside a value
    // would raise the count.
    int fields = 1;
    for (char c : m) fields += c == ';';
    EXPECT_EQ(fields, 6) << m;
    // The first 9 characters are the date and its semicolon, such as 20261225;, and differ daily,
    // so they are cut off before comparing. On the first day previous is empty, and substr(9) on
    // it would throw, hence the condition.
    EXPECT_NE(m.substr(9), previous.empty() ? "" : previous.substr(9)) << "the same mission two days running";
    previous = m;
    missions.insert(m.substr(9));
  }
  for (int64_t day = first; day < first + static_cast<int64_t>(book.Challenges().size()); ++day) {
    const std::string c = book.ChallengeRecord(day);
    int fields = 1;
    for (char ch : c) fields += ch == ';';
    EXPECT_EQ(fields, 5) << c;
    challenges.insert(c.substr(9));
  }
  // As many different records as definitions means each day in the span brought a new one.
  EXPECT_EQ(missions.size(), book.Missions().size());
  EXPECT_EQ(challenges.size(), book.Challenges().size());
  EXPECT_EQ(book.MissionRecord(first).substr(0, 9), "20261225;");
}

TEST(ServerGoals, DayTurnsAtTheConfiguredMidnight) {
  const int64_t midnight = 1'798'156'800;  // 2026-12-25 00:00 UTC
  // The last second before midnight belongs to the previous day, and day numbers grow by one.
  EXPECT_EQ(GoalBook::DayOf(midnight - 1, 0) + 1, GoalBook::DayOf(midnight, 0));
  // At UTC+7 the new day began seven hours earlier.
  EXPECT_EQ(GoalBook::DayOf(midnight - 7 * 3600, 7 * 60), GoalBook::DayOf(midnight, 0));
  // The offset is given in minutes, 7 * 60 = 420. Local midnight falls at 17:00 UTC, and one
  // second earlier is still the day before.
  EXPECT_EQ(GoalBook::DayOf(midnight - 7 * 3600 - 1, 7 * 60), GoalBook::DayOf(midnight, 0) - 1);
}

TEST(ServerGoals, BadDefinitionsAreRefusedWithTheEntryNamed) {
  // A printf format with two %s places, for the missions and the challenges. Any other percent
  // sign added to it would have to be doubled.
  const char* base = R"({"missionItemKinds": 4, "missions": [%s], "challenges": [%s]})";
  const std::string goodM = R"({"id": "M1", "item": 0, "count": 5, "reward": 0, "amount": 100})";
  const std::string goodC = R"({"id": "C1", "word": "RUN", "reward": 1, "min": 1, "max": 3})";
  struct Case {
    std::string missions, challenges, expect;
  };
  // Each row spoils one side and keeps the other good, so the error can only concern the entry
  // named. With 4 item kinds, item 4 is already out of range because counting starts at 0. A
  // challenge with min equal to max is refused, and so is an id with a semicolon, the character
  // that separates record fields.
  const Case cases[] = {
      {R"({"id": "M9", "item": 4, "count": 5, "reward": 0, "amount": 100})", goodC, "mission M9"},
      {R"({"id": "M9", "item": 0, "count": 5, "reward": 5, "amount": 100})", goodC, "mission M9"},
      {goodM, R"({"id": "C9", "word": "Run", "reward": 1, "min": 1, "max": 3})", "challenge C9"},
      {goodM, R"({"id": "C9", "word": "RUN", "reward": 1, "min": 3, "max": 3})", "challenge C9"},
      {goodM, R"({"id": "C;9", "word": "RUN", "reward": 1, "min": 1, "max": 3})", "bad id"},
      {"", goodC, "at least one"},
  };
  for (const Case& c : cases) {
    char text[1024];
    // Text beyond 1023 characters would be cut off, and the case would then fail as broken JSON,
    // so longer definitions need a larger buffer.
    std::snprintf(text, sizeof text, base, c.missions.c_str(), c.challenges.c_str());
    SCOPED_TRACE(text);
    try {
      GoalBook::FromJson(text, "goals.json");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
      // The source name passed to FromJson must reach the message too, next to the entry at fault.
      EXPECT_NE(std::string(e.what()).find("goals.json"), std::string::npos);
    }
  }
}

TEST(ServerConfig, SettingsFileIsCheckedKeyByKey) {
  const std::string path = ::testing::TempDir() + "zem-config-test.toml";
  struct Case {
    std::string text, error;  // empty error: accepted
  };
  // Only the first text is accepted, so the values compared after loading are the ones it sets.
  // The others must name the full key, with its section where it has one.
  const Case cases[] = {
      {"listen = \"127.0.0.1:9000\"\n[rate_limit]\nper_second = 5.0\n[links]\npages = [\"https://a.example\"]\n", ""},
      {"[http]\nmax_body = 10\n", "unknown setting http.max_body"},
      {"listn = \"x\"\n", "unknown setting listn"},
      {"threads = \"four\"\n", "threads has the wrong type"},
      {"[http]\nmax_body_bytes = 1\n", "http.max_body_bytes out of range"},
      {"[links]\npages = \"https://a.example\"\n", "links.pages must be a list"},
      {"[social]\nweb_redirect_uris = [\"https://*.example.org/done.html\"]\n",
       "social.web_redirect_uris must be whole"},
      {"[social]\nweb_redirect_uris = [\"https://a.example\"]\n", "social.web_redirect_uris must be whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    {
      // The enclosing block closes the stream, so the text is written out before LoadConfigFile
      // opens the file. Opening it again replaces the previous case.
      std::ofstream out(path);
      out << c.text;
    }
    // A new object for each case, so no setting carries over from the one before.
    ServerConfig config;
    try {
      LoadConfigFile(path, config);
      // Reached only when loading did not throw, so a case that expects an error fails here.
      EXPECT_EQ(c.error, "");
      if (c.error.empty()) {
        EXPECT_EQ(config.listen, "127.0.0.1:9000");
        EXPECT_EQ(config.ratePerSecond, 5.0);
        EXPECT_EQ(config.linkPages, std::vector<std::string>{"https://a.example"});
      }
    } catch (const std::runtime_error& e) {
      // Needed besides the next line: searching for an empty text always succeeds, so without this
      // check a refusal of the good file would pass unnoticed.
      EXPECT_NE(c.error, "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  std::remove(path.c_str());
}
