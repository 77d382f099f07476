/*
 * Builds the HTML of the login, sign-up and error pages as plain strings. Each page function
 * assembles a body, escaping the values it inserts, and Page wraps it in the common head and
 * style. The dialog's parameters travel through the browser in hidden fields, so the service needs
 * no session between showing a form and receiving it. The field names here are the ones
 * SocialService reads back, and the two have to change together.
 */
#include "social/SocialPages.h"

namespace zem::server::social {

namespace {

const char* kStyle = R"(<style>
*{box-sizing:border-box}
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;
font-family:"Noto Sans","DejaVu Sans",sans-serif;background:linear-gradient(160deg,#1f3a5f,#3d6fa8);color:#1c2430}
.card{background:#fff;border-radius:14px;box-shadow:0 10px 30px rgba(0,0,0,.3);width:min(420px,92vw);padding:28px}
h1{margin:0 0 4px;font-size:22px;color:#1f3a5f}
.sub{margin:0 0 18px;color:#5a6472;font-size:14px}
label.field{display:block;font-size:13px;color:#5a6472;margin:10px 0 4px}
input[type=text],input[type=password],input[type=email]{width:100%;padding:10px 12px;border:1px solid #c8d0da;
border-radius:8px;font-size:15px}
.perms{margin:16px 0;padding:12px;border:1px solid #e2e7ee;border-radius:10px;background:#f6f8fb}
.perms h2{font-size:14px;margin:0 0 8px}
.perm{display:flex;gap:10px;align-items:flex-start;margin:6px 0;font-size:14px}
.perm small{display:block;color:#6b7480}
.buttons{display:flex;gap:10px;margin-top:18px}
button{flex:1;padding:11px;border:0;border-radius:8px;font-size:15px;font-weight:bold;cursor:pointer}
.allow{background:#2e8b57;color:#fff}.deny{background:#e5e8ec;color:#1c2430}
.msg{background:#fdecea;color:#9b1c1c;border-radius:8px;padding:8px 10px;font-size:14px;margin-bottom:10px}
.foot{margin-top:14px;font-size:13px;text-align:center}a{color:#2f6db3}
</style>)";

// The title is escaped here, so callers pass it raw. The body goes in as markup, so callers must
// have escaped each value inside it.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         // No icon to fetch: a page in a popup would otherwise ask for a missing /favicon.ico.
         "content=\"width=device-width,initial-scale=1\"><link rel=\"icon\" href=\"data:,\"><title>" +
         HtmlEscape(title) + "</title>" + kStyle + "</head><body><div class=\"card\">" + body + "</div></body></html>";
}

// The value is escaped and the name is not: names are literals from this code.
std::string Hidden(const char* name, const std::string& value) {
  return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + HtmlEscape(value) + "\">";
}

// Repeats the parameters ReadDialog needs, so the posted form can be checked like the first
// request. One left out here would arrive empty and be refused or lost.
std::string HiddenParams(const DialogParams& p) {
  return Hidden("client_id", p.clientId) + Hidden("redirect_uri", p.redirectUri) + Hidden("scope", p.scope) +
         Hidden("state", p.state) + Hidden("code_challenge", p.codeChallenge) +
         Hidden("code_challenge_method", p.codeChallengeMethod) + Hidden("response_type", "code");
}

std::string Message(const std::string& m) {
  // No message gives no box at all, so the same page serves the first showing and the return after
  // a refusal.
  return m.empty() ? std::string() : "<div class=\"msg\" id=\"message\">" + HtmlEscape(m) + "</div>";
}

}  // namespace

// Works for element text and for attributes in either kind of quotes: a"<b becomes a&quot;&lt;b.
// Escape a value once, since a second pass turns &lt; into &amp;lt; and the player sees the code.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PermissionTitle(const std::string& p) {
  if (p == "public_profile") return "Profile";
  if (p == "user_friends") return "Friends";
  if (p == "email") return "Email address";
  if (p == "publish_actions") return "Posting";
  // An unknown permission is shown under its own identifier, so a new one needs a line here and in
  // PermissionText.
  return p;
}

std::string PermissionText(const std::string& p) {
  if (p == "public_profile") return "Your first name, name and profile picture (always shared)";
  if (p == "user_friends") return "Your friends who also play, and their scores";
  if (p == "email") return "Your email address";
  if (p == "publish_actions") return "Post your best score, shares and pictures for you";
  return p;
}

std::string ConsentPage(const DialogParams& p, const std::string& login, const std::string& message) {
  std::string perms;
  for (const std::string& perm : p.permissions) {
    // A browser does not send a disabled box, so public_profile is missing from the posted form;
    // AnswerConsent grants it without looking for the field.
    const bool fixed = perm == "public_profile";
    // A ticked box without a value attribute is posted as "on" and an unticked one is not posted.
    // AnswerConsent looks for exactly "perm_" plus the name with that value.
    perms += "<label class=\"perm\"><input type=\"checkbox\" name=\"perm_" + HtmlEscape(perm) + "\" id=\"perm_" +
             HtmlEscape(perm) + "\" checked" + (fixed ? " disabled" : "") + "><span><b>" +
             HtmlEscape(PermissionTitle(perm)) + "</b><small>" + HtmlEscape(PermissionText(perm)) +
             "</small></span></label>";
  }
  // Both buttons submit the same form and differ in the value of action. After a failed attempt
  // the login is filled in again, but the password is left empty.
  const std::string body =
      "<h1>Log in to continue</h1><p class=\"sub\"><b>" + HtmlEscape(p.appName) +
      "</b> would like to use your account.</p>" + Message(message) + "<form method=\"post\" action=\"" +
      HtmlEscape(p.formAction) + "\">" + HiddenParams(p) +
      "<label class=\"field\" for=\"login\">Login</label><input type=\"text\" id=\"login\" name=\"login\" "
      "autocomplete=\"username\" value=\"" +
      HtmlEscape(login) +
      "\" autofocus>"
      "<label class=\"field\" for=\"password\">Password</label><input type=\"password\" id=\"password\" "
      "name=\"password\" autocomplete=\"current-password\">"
      "<div class=\"perms\"><h2>" +
      HtmlEscape(p.appName) + " will receive:</h2>" + perms +
      "</div><div class=\"buttons\"><button class=\"deny\" type=\"submit\" name=\"action\" value=\"deny\" "
      "id=\"deny\">Cancel</button><button class=\"allow\" type=\"submit\" name=\"action\" value=\"allow\" "
      "id=\"allow\">Log in and allow</button></div></form><p class=\"foot\">New here? <a href=\"" +
      HtmlEscape(p.signupAddress) + "\">Create an account</a></p>";
  // The app's name goes in raw because Page escapes the title; escaping it here would do so twice.
  return Page("Log in - " + p.appName, body);
}

std::string SignupPage(const DialogParams& p, const std::string& formAction, const std::string& message) {
  // The id also becomes the field's name, so it must be the name CreateAccount reads. All four
  // texts go in unescaped and have to be literals.
  auto field = [](const char* id, const char* label, const char* type, const char* extra) {
    return std::string("<label class=\"field\" for=\"") + id + "\">" + label + "</label><input type=\"" + type +
           "\" id=\"" + id + "\" name=\"" + id + "\" " + extra + ">";
  };
  const std::string body =
      "<h1>Create an account</h1><p class=\"sub\">Your friends will see your first name and "
      "picture.</p>" +
      Message(message) + "<form method=\"post\" action=\"" + HtmlEscape(formAction) + "\">" + HiddenParams(p) +
      field("first_name", "First name", "text", "maxlength=\"40\"") +
      field("name", "Full name (optional)", "text", "maxlength=\"80\"") +
      field("login", "Login", "text", "maxlength=\"32\" autocomplete=\"username\"") +
      field("email", "Email (optional)", "email", "maxlength=\"100\"") +
      field("password", "Password (8 characters or more)", "password", "autocomplete=\"new-password\"") +
      "<div class=\"buttons\"><button class=\"allow\" type=\"submit\" id=\"create\">Create "
      "account</button></div></form>";
  return Page("Create an account", body);
}

std::string ErrorPage(const std::string& title, const std::string& message) {
  // Used when ReadDialog refuses a request: without a checked return address the error can be
  // shown only here, not sent to the app.
  return Page(title, "<h1>" + HtmlEscape(title) + "</h1>" + Message(message));
}

}  // namespace zem::server::social
