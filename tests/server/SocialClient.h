/*
 * Walks the code flow with PKCE by hand: the form fields of a Dialog go to the consent page, the
 * code is cut out of the Location header of its redirect, and the code with the verifier buys the
 * token that Graph sends. Token runs these steps in one go, while Consent and Exchange stand alone
 * so that a test can spoil one of them. An account must be signed up before its login can work.
 * Requests share nothing but the port, since each opens an HttpClient of its own, so tokens and
 * ids are kept by the caller.
 */
#pragma once
// Talks to the social service of a ServerProcess as a player's browser and an
// app would: sign up, answer the login and consent page, trade the code for a
// token, and send graph requests with it.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/ServerProcess.h"
#include "social/SocialCrypto.h"

namespace zem::test {

struct SocialClient {
  explicit SocialClient(int port) : port(port) {}

  static std::string Value(const std::string& uri, const std::string& name) {
    const size_t q = uri.find('?');
    if (q == std::string::npos) return "";
    const std::string query = uri.substr(q + 1);
    // With no "&" left, end is the query's size and at becomes size + 1, which ends the loop.
    for (size_t at = 0; at <= query.size();) {
      size_t end = query.find('&', at);
      if (end == std::string::npos) end = query.size();
      const std::string part = query.substr(at, end - at);
      const size_t eq = part.find('=');
      if (part.substr(0, eq) == name) return eq == std::string::npos ? "" : part.substr(eq + 1);
      at = end + 1;
    }
    return "";
  }

  // The new account's id ("" when refused).
  std::string SignUp(const std::string& login, const std::string& firstName, const std::string& name = "") {
    HttpClient c(port);
    HttpAnswer a = c.Post("/social/accounts", EncodeForm({{"login", login},
                                                          {"password", "password-" + login},
                                                          {"first_name", firstName},
                                                          {"name", name.empty() ? firstName : name}}));
    // Parsing without exceptions turns a body that is not JSON into a discarded value, which
    // is_object refuses.
    const auto j = nlohmann::json::parse(a.body, nullptr, false);
    return a.status == 200 && j.is_object() ? j.value("id", "") : "";
  }

  struct Dialog {
    std::string redirect = "http://127.0.0.1:40000/callback";
    std::string scope = "user_friends,public_profile,email,publish_actions";
    // 52 characters; PKCE asks for 43 to 128.
    std::string verifier = "verifier-0123456789-0123456789-0123456789-0123456789";
    std::string state = "st4te";
    // Only the three names that Consent loops over have an effect here.
    std::vector<std::string> refused;  // permissions left unticked
    std::string action = "allow";
  };

  // Carries the challenge, never the verifier itself: that one is first sent by Exchange.
  Fields DialogFields(const Dialog& d) const {
    return {{"response_type", "code"},
            {"client_id", "zembrick"},
            {"redirect_uri", d.redirect},
            {"scope", d.scope},
            {"state", d.state},
            {"code_challenge", server::social::PkceChallenge(d.verifier)},
            {"code_challenge_method", "S256"}};
  }

  // The consent page's answer to a filled form (302 with the code on success).
  HttpAnswer Consent(const std::string& login, const std::string& password, const Dialog& d) {
    Fields f = DialogFields(d);
    f.emplace_back("login", login);
    f.emplace_back("password", password);
    f.emplace_back("action", d.action);
    // A browser leaves an unticked box out of the form, so a refused permission is absent rather
    // than "off".
    for (const char* p : {"user_friends", "email", "publish_actions"})
      if (std::find(d.refused.begin(), d.refused.end(), p) == d.refused.end())
        f.emplace_back(std::string("perm_") + p, "on");
    HttpClient c(port);
    return c.Post("/social/dialog/oauth", EncodeForm(f));
  }

  // The verifier is a parameter beside d so that a test can send a wrong one with an otherwise
  // right request.
  HttpAnswer Exchange(const std::string& code, const Dialog& d, const std::string& verifier) {
    HttpClient c(port);
    return c.Post("/social/oauth/access_token", EncodeForm({{"grant_type", "authorization_code"},
                                                            {"code", code},
                                                            {"client_id", "zembrick"},
                                                            {"redirect_uri", d.redirect},
                                                            {"code_verifier", verifier}}));
  }

  // The whole login of `login`; the access token, or "".
  std::string Token(const std::string& login) { return Token(login, Dialog()); }
  // Relies on the password SignUp derives from the login. Without a redirect the code is "" and is
  // still sent; an answer without a token then ends as "".
  std::string Token(const std::string& login, const Dialog& d) {
    HttpAnswer consent = Consent(login, "password-" + login, d);
    const std::string code = Value(consent.headers.count("location") ? consent.headers.at("location") : "", "code");
    const auto j = nlohmann::json::parse(Exchange(code, d, d.verifier).body, nullptr, false);
    return j.is_object() ? j.value("access_token", "") : "";
  }

  // The target and body go out as given, so the caller encodes them. An empty token sends no
  // Authorization header at all, which differs from sending a bad one.
  HttpAnswer Graph(const std::string& method, const std::string& target, const std::string& token,
                   const std::string& body = "") {
    std::string r = method + " /social" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) r += "Authorization: Bearer " + token + "\r\n";
    if (method == "POST")
      r += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    r += "\r\n" + body;
    HttpClient c(port);
    return c.Raw(r);
  }
  // The status is dropped; use Graph where it matters.
  nlohmann::json GraphJson(const std::string& method, const std::string& target, const std::string& token,
                           const std::string& body = "") {
    return nlohmann::json::parse(Graph(method, target, token, body).body, nullptr, false);
  }

  // a asks b, b asks back: friends.
  void Befriend(const std::string& tokenA, const std::string& idA, const std::string& tokenB, const std::string& idB) {
    Graph("POST", "/me/friends", tokenA, "to=" + idB);
    Graph("POST", "/me/friends", tokenB, "to=" + idA);
  }

  int port;
};

}  // namespace zem::test
