// The social service of the real server on loopback: the login with its
// consent page, friends and app scores, permissions and token expiry,
// invitations, pictures and posts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "server/ServerProcess.h"
#include "server/SocialClient.h"

using zem::test::HttpAnswer;
using zem::test::HttpClient;
using zem::test::SocialClient;

namespace {

class SocialTest : public ::testing::Test {
 protected:
  // The port is read only after the server has started, hence the order. A test may call this
  // again for other settings: server and client are both replaced, so accounts and tokens have to
  // be made after the last call.
  void Start(const std::string& config = "") {
    zem::test::ServerProcess::FreshDatabase();
    server = std::make_unique<zem::test::ServerProcess>(dir.Path(), config);
    server->Start();
    social = std::make_unique<SocialClient>(server->Port());
  }
  // The config is passed whole, so a test that starts again with its own settings repeats this
  // one.
  void SetUp() override { Start("[social]\npassword_rounds = 1000\n"); }
  // Declared first so that it is destroyed last: the server that was given this path goes before
  // the folder does.
  zem::test::TempDir dir;
  std::unique_ptr<zem::test::ServerProcess> server;
  std::unique_ptr<SocialClient> social;
};

}  // namespace

// Each failed or successful exchange spends its code, so the test goes through Consent again for
// every new attempt: code, second and third.
TEST_F(SocialTest, TheLoginGivesOneTokenForTheRightVerifierAtTheRegisteredAddressAndLogsNoSecret) {
  const std::string ana = social->SignUp("ana", "Ana", "Ana Lee");
  ASSERT_FALSE(ana.empty());
  // The sign-up page of the login dialog goes back to it.
  HttpClient signup(server->Port());
  // The dialog's fields travel along with the account's. They make the server answer with a
  // redirect back to the dialog, where the bare form of SignUp gets JSON with an id.
  zem::test::Fields form = social->DialogFields(SocialClient::Dialog());
  for (const auto& f : zem::test::Fields{{"login", "newbie"}, {"password", "long-enough"}, {"first_name", "Nia"}})
    form.push_back(f);
  HttpAnswer created = signup.Post("/social/accounts", zem::test::EncodeForm(form));
  EXPECT_EQ(created.status, 303);
  // rfind with position 0 can match only at the start, so this asks whether the address begins
  // with the text.
  EXPECT_EQ(created.headers["location"].rfind("/social/dialog/oauth?response_type=code&client_id=zembrick", 0), 0u)
      << created.headers["location"];
  EXPECT_TRUE(social->SignUp("ana", "Other").empty()) << "a login is taken once";
  SocialClient::Dialog d;
  // The same fields that Consent posts, here as the query of the page itself.
  const std::string query = zem::test::EncodeForm(social->DialogFields(d));

  HttpClient c(server->Port());
  HttpAnswer page = c.Get("/social/dialog/oauth?" + query);
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Zembrick - Multiplayer Runner"), std::string::npos);
  for (const char* perm : {"perm_user_friends", "perm_email", "perm_publish_actions", "perm_public_profile"})
    EXPECT_NE(page.body.find(perm), std::string::npos) << perm;

  // Return addresses: any port on the registered loopback path, nothing else.
  for (const char* bad : {"http://evil.example/callback", "http://127.0.0.1:40000/other", "https://127.0.0.1/callback",
                          "http://127.0.0.1:40000/callback?x=1", "http://localhost.evil/callback"}) {
    // Only the return address differs from a good request, so the refusal can have no other cause.
    SocialClient::Dialog b = d;
    b.redirect = bad;
    HttpAnswer a = c.Get("/social/dialog/oauth?" + zem::test::EncodeForm(social->DialogFields(b)));
    EXPECT_EQ(a.status, 400) << bad;
    // The error must not be sent on to an address that is not registered, so it is answered in
    // place. In the next check the address is a good one, and there the error does travel in the
    // redirect.
    EXPECT_EQ(a.headers.count("location"), 0u) << bad;
  }
  // Written out by hand because DialogFields always adds a challenge.
  const std::string withoutChallenge = "/social/dialog/oauth?response_type=code&client_id=zembrick&redirect_uri=" +
                                       std::string("http%3A%2F%2F127.0.0.1%3A40000%2Fcallback&state=s");
  EXPECT_NE(c.Get(withoutChallenge).headers["location"].find("error=invalid_request"), std::string::npos);

  // A wrong password is answered to the browser itself and does not redirect to the app.
  EXPECT_EQ(social->Consent("ana", "wrong-password", d).status, 401);
  SocialClient::Dialog deny = d;
  // The password is right here; the refusal is the player's own, so the app hears of it, with its
  // state echoed to match the answer to its request.
  deny.action = "deny";
  HttpAnswer denied = social->Consent("ana", "password-ana", deny);
  EXPECT_EQ(denied.status, 302);
  EXPECT_NE(denied.headers["location"].find("error=access_denied"), std::string::npos);
  EXPECT_NE(denied.headers["location"].find("state=st4te"), std::string::npos);

  HttpAnswer allowed = social->Consent("ana", "password-ana", d);
  ASSERT_EQ(allowed.status, 302);
  const std::string location = allowed.headers["location"];
  EXPECT_EQ(location.rfind("http://127.0.0.1:40000/callback?code=", 0), 0u) << location;
  EXPECT_EQ(SocialClient::Value(location, "state"), "st4te");
  const std::string code = SocialClient::Value(location, "code");
  // A wrong verifier spends the code: a caught code is good for nothing.
  EXPECT_EQ(social->Exchange(code, d, d.verifier + "x").status, 400);
  // The verifier is right this time, so the 400 can only come from the code having been spent by
  // the wrong attempt before.
  EXPECT_EQ(social->Exchange(code, d, d.verifier).status, 400);

  const std::string second = SocialClient::Value(social->Consent("ana", "password-ana", d).headers["location"], "code");
  // Port 40001 on the same path is an address the dialog would take, but this code was given out
  // for port 40000. The exchange compares with the address of the consent, not just with the
  // registered one.
  SocialClient::Dialog otherPort = d;
  otherPort.redirect = "http://127.0.0.1:40001/callback";
  EXPECT_EQ(social->Exchange(second, otherPort, d.verifier).status, 400) << "the return address must be the same";
  const std::string third = SocialClient::Value(social->Consent("ana", "password-ana", d).headers["location"], "code");
  HttpAnswer token = social->Exchange(third, d, d.verifier);
  ASSERT_EQ(token.status, 200) << token.body;
  auto t = nlohmann::json::parse(token.body);
  EXPECT_EQ(t["user_id"], ana);
  EXPECT_EQ(t["token_type"], "bearer");
  const std::string access = t["access_token"];
  // Compares the whole object, so an extra field that was not asked for, such as the id, would
  // fail too.
  EXPECT_EQ(social->GraphJson("GET", "/me?fields=first_name", access), (nlohmann::json{{"first_name", "Ana"}}));
  EXPECT_EQ(social->Exchange(third, d, d.verifier).status, 400) << "a code is used once";

  // Read after the last request, so that the log covers the whole login. The wrong verifier sent
  // above contains the right one, so a logged copy of it would be found as well.
  const std::string log = server->Log();
  for (const std::string& secret : {access, code, third, std::string("password-ana"), d.verifier})
    EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds a secret";
}

// Cy holds the highest score, 9000, and has only asked for friendship. If a one-sided request
// counted, Cy would lead Ana's board.
TEST_F(SocialTest, TheAppScoresOfAPlayerAreTheirsAndTheirFriendsBestFirst) {
  const std::string ana = social->SignUp("ana", "Ana", "Ana Lee"), bo = social->SignUp("bob", "Bo", "Bo Ng"),
                    cy = social->SignUp("cyd", "Cy", "Cy Roe");
  const std::string ta = social->Token("ana"), tb = social->Token("bob"), tc = social->Token("cyd");
  ASSERT_FALSE(ta.empty());
  // Ana and Bo are friends; Cy asked Ana, who never answered.
  EXPECT_EQ(social->GraphJson("POST", "/me/friends", ta, "to=" + bo)["requested"], true);
  // The same request as Ana's in the other direction: the first is answered with "requested", the
  // one that meets it with "friends".
  EXPECT_EQ(social->GraphJson("POST", "/me/friends", tb, "to=" + ana)["friends"], true);
  social->Graph("POST", "/me/friends", tc, "to=" + ana);
  // These answers are not const, so a key missing from an object reads as null. A wrong answer
  // then fails the comparison instead of throwing.
  EXPECT_EQ(social->GraphJson("GET", "/me/friendrequests", ta)["data"][0]["from"]["id"], cy);
  EXPECT_EQ(social->Graph("POST", "/me/friends", ta, "to=" + ana).status, 400);
  // The first element names the pair type, and the other braces are converted to it.
  for (const auto& [token, score] : {std::pair{ta, 1200}, {tb, 5000}, {tc, 9000}})
    ASSERT_EQ(social->Graph("POST", "/me/scores", token, "score=" + std::to_string(score)).status, 200);
  ASSERT_EQ(social->Graph("POST", "/me/scores", ta, "score=1500").status, 200) << "a post replaces the score";

  auto board = social->GraphJson("GET", "/app/scores?fields=score,user.limit(30)", ta);
  // In nlohmann's braces a list of pairs that start with a string is an object, and another list
  // is an array. The order of keys does not count in the comparison, but the order of the two rows
  // does: 5000 before 1500.
  const nlohmann::json want = {{"data",
                                {{{"score", 5000}, {"user", {{"name", "Bo Ng"}, {"id", bo}}}},
                                 {{"score", 1500}, {"user", {{"name", "Ana Lee"}, {"id", ana}}}}}}};
  EXPECT_EQ(board, want);
  EXPECT_EQ(social->GraphJson("GET", "/app/scores?fields=score,user.limit(1)", ta)["data"].size(), 1u);
  EXPECT_EQ(social->GraphJson("GET", "/" + bo + "/scores", ta)["data"][0]["score"], 5000);
  EXPECT_EQ(social->Graph("GET", "/" + cy + "/scores", ta).status, 403) << "not a friend";
  // Cy's unanswered request gives Cy no friend either.
  EXPECT_EQ(social->GraphJson("GET", "/me/friends", tc)["data"].size(), 0u);
}

// Unticking all three boxes leaves a valid token that can do little, so the cases can tell a
// missing permission from a missing token.
TEST_F(SocialTest, EachRequestNeedsAValidTokenAndItsPermission) {
  const std::string ana = social->SignUp("ana", "Ana");
  SocialClient::Dialog readOnly;
  readOnly.refused = {"publish_actions", "user_friends", "email"};
  const std::string t = social->Token("ana", readOnly);
  ASSERT_FALSE(t.empty());
  // public_profile is granted although Consent never posts a box for it. The outer braces make an
  // array of one object.
  EXPECT_EQ(social->GraphJson("GET", "/me/permissions", t)["data"],
            (nlohmann::json{{{"permission", "public_profile"}, {"status", "granted"}}}));
  // status is the HTTP status, code the number in the body's error object.
  struct Case {
    const char* method;
    std::string target, body;
    std::string token;
    int status, code;
  };
  // Three kinds of refusal: a permission not granted is 403 with code 200, no token or an unknown
  // one is 401 with code 190, and an unknown field is 400 with code 100. The 200 in the last
  // column is thus an error code, not a success.
  const Case cases[] = {
      {"POST", "/me/scores", "score=10", t, 403, 200},
      {"GET", "/app/scores?fields=score,user.limit(30)", "", t, 403, 200},
      {"POST", "/me/feed", "link=https%3A%2F%2Fx.example%2F", t, 403, 200},
      {"POST", "/me/apprequests", "message=hi", t, 403, 200},
      {"GET", "/me?fields=first_name", "", "", 401, 190},
      {"GET", "/me?fields=first_name", "", "not-a-token", 401, 190},
      {"GET", "/me?fields=password", "", t, 400, 100},
  };
  for (const Case& c : cases) {
    HttpAnswer a = social->Graph(c.method, c.target, c.token, c.body);
    EXPECT_EQ(a.status, c.status) << c.method << " " << c.target;
    auto j = nlohmann::json::parse(a.body, nullptr, false);
    EXPECT_EQ(j["error"]["code"], c.code) << c.target;
  }
  // A known field without its permission is left out of the answer, whereas the unknown field
  // above fails the whole request.
  EXPECT_FALSE(social->GraphJson("GET", "/me?fields=id,email", t).contains("email"));
  // Pictures are public; others' data is not.
  HttpClient c(server->Port());
  // Sent without a token. Ana has uploaded nothing, yet a picture comes back.
  HttpAnswer picture = c.Get("/social/" + ana + "/picture?g&width=128&height=128");
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.headers["content-type"], "image/png");
  // The PNG signature starts with the byte 0x89, so the letters begin at index 1.
  EXPECT_EQ(picture.body.substr(1, 3), "PNG");
  EXPECT_EQ(c.Get("/social/123456789012345/picture").status, 404);
}

// Replaces the server of SetUp by one whose tokens live for one second.
TEST_F(SocialTest, AnExpiredTokenIsRefused) {
  Start("[social]\npassword_rounds = 1000\ntoken_seconds = 1\n");
  social->SignUp("ana", "Ana");
  const std::string t = social->Token("ana");
  // Shows that the token did work, so the later refusal is due to its age. This request has to
  // arrive within that second.
  ASSERT_EQ(social->Graph("GET", "/me", t).status, 200);
  // More than a whole second past the lifetime, so rounding to seconds cannot change the outcome.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  auto j = social->GraphJson("GET", "/me", t);
  // The code is the one an unknown token gets; the message tells that this one has expired.
  EXPECT_EQ(j["error"]["code"], 190);
  EXPECT_EQ(j["error"]["message"], "Session has expired");
}

// Four friends, at most two per request and three per day: the first request reaches two, the next
// only one, and the last none, though a friend is still uninvited.
TEST_F(SocialTest, InvitationsGoToFriendsNotYetInvitedTodayWithinTheDailyLimit) {
  Start("[social]\npassword_rounds = 1000\nrequests_per_day = 3\n");
  const std::string ana = social->SignUp("ana", "Ana");
  const std::string ta = social->Token("ana");
  std::vector<std::string> friends;
  // Sorting friends loses the order of sign-up, so this leads from an id back to the login that
  // Token needs.
  std::map<std::string, std::string> loginOf;
  for (const char* login : {"bob", "cyd", "dia", "eda"}) {
    const std::string id = social->SignUp(login, login);
    social->Befriend(ta, ana, social->Token(login), id);
    friends.push_back(id);
    loginOf[id] = login;
  }
  std::sort(friends.begin(), friends.end());  // friends are taken in the order of their ids
  const std::string stranger = social->SignUp("fyn", "Fy");
  // Without a "to" the server picks the friends itself; extra is appended to the form and so
  // begins with "&".
  auto invite = [&](const std::string& extra) {
    return social->Graph("POST", "/me/apprequests", ta, "message=Come+play&title=Invite&max_recipients=2" + extra);
  };
  HttpAnswer first = invite("");
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(nlohmann::json::parse(first.body)["to"], friends[0] + "," + friends[1]);
  // This refusal uses up nothing of the day's limit: the next request still reaches a friend.
  EXPECT_EQ(invite("&to=" + stranger).status, 400) << "only friends";
  HttpAnswer second = invite("");
  // Two recipients are allowed, but 3 - 2 = 1 is left for the day. The first two friends are
  // passed over as already invited.
  EXPECT_EQ(nlohmann::json::parse(second.body)["to"], friends[2]) << "the day's limit of 3 leaves one";
  HttpAnswer third = invite("");
  EXPECT_EQ(third.status, 429) << third.body;
  auto received = social->GraphJson("GET", "/me/apprequests", social->Token(loginOf[friends[0]]));
  EXPECT_EQ(received["data"][0]["from"]["id"], ana);
  // The "+" of the form has been decoded to a space.
  EXPECT_EQ(received["data"][0]["message"], "Come play");
}

TEST_F(SocialTest, SharesAndPicturesArePostedForThePlayerOnly) {
  social->SignUp("ana", "Ana");
  const std::string t = social->Token("ana");
  // The link has a port and a query of its own, so it is percent-encoded to stay one form value.
  auto shared = social->GraphJson(
      "POST", "/me/feed", t,
      "link=http%3A%2F%2F127.0.0.1%3A8080%2FOthers%2FChangeLink.php%3Findex%3D0&name=Zembrick&description=I+scored");
  EXPECT_TRUE(shared.contains("id")) << shared.dump();
  // Decodes to javascript:alert(1): a link of this scheme is refused, the http one above is taken.
  EXPECT_EQ(social->Graph("POST", "/me/feed", t, "link=javascript%3Aalert(1)").status, 400);

  // Zero bytes as in every real PNG: the picture must come back whole.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(3000, 'x');
  // Built by hand because Graph always posts a urlencoded form. The boundary gets two leading
  // dashes in the body and two more at its end. The line break before the closing one belongs to
  // the boundary, not to the picture, so the bytes can come back exactly as sent.
  auto post = [&](const std::string& bytes) {
    const std::string body =
        "--b0undary\r\nContent-Disposition: form-data; name=\"image\"; filename=\"Screenshot.png\""
        "\r\nContent-Type: image/png\r\n\r\n" +
        bytes + "\r\n--b0undary--\r\n";
    HttpClient c(server->Port());
    return c.Raw("POST /social/me/photos HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + t +
                 "\r\nContent-Type: multipart/form-data; boundary=b0undary\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body);
  };
  HttpAnswer photo = post(png);
  EXPECT_EQ(photo.status, 200) << photo.body;
  // The part still claims to be image/png, so the refusal rests on the bytes themselves.
  EXPECT_EQ(post("GIF89a").status, 400);
  // The player reads back their own photos, nobody else's.
  auto photos = social->GraphJson("GET", "/me/photos", t)["data"];
  // One entry also shows that the refused GIF left nothing behind.
  ASSERT_EQ(photos.size(), 1u) << photos.dump();
  EXPECT_EQ(photos[0]["name"], "Screenshot.png");
  const std::string id = photos[0]["id"];
  HttpAnswer back = social->Graph("GET", "/me/photos/" + id, t);
  EXPECT_EQ(back.status, 200);
  EXPECT_EQ(back.body, png);
  social->SignUp("bob", "Bob");
  const std::string bob = social->Token("bob");
  // Bob gets 404, the answer for a photo that does not exist, so it does not reveal that the id is
  // in use.
  EXPECT_EQ(social->Graph("GET", "/me/photos/" + id, bob).status, 404);
  EXPECT_TRUE(social->GraphJson("GET", "/me/photos", bob)["data"].empty());
  EXPECT_EQ(social->Graph("GET", "/me/photos/" + id, "").status, 401);
  // The id is looked up as a photo only; under the feed's path it finds nothing, even for its
  // owner.
  EXPECT_EQ(social->Graph("GET", "/me/feed/" + id, t).status, 404);
  HttpClient c(server->Port());
  // No token is sent, yet the answer is 413 and not 401: the size is judged before the token.
  EXPECT_EQ(c.Post("/social/me/scores", std::string(20000, 'a')).status, 413) << "forms stay small";
}
