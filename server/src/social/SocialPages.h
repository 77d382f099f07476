#pragma once
// The pages a player sees in the browser: log in and allow an app, create an
// account, and the error page for a request that cannot be sent back. Every
// value put into a page is HTML-escaped.
#include <string>
#include <vector>

namespace zem::server::social {

// What the consent page carries back to the service in hidden fields.
struct DialogParams {
  std::string clientId, appName, redirectUri, scope, state, codeChallenge, codeChallengeMethod;
  std::vector<std::string> permissions;  // asked for, in the order asked
  std::string formAction;                // where the page posts to
  std::string signupAddress;             // the sign-up page, with the same parameters
};

std::string HtmlEscape(const std::string& text);
std::string ConsentPage(const DialogParams& p, const std::string& login, const std::string& message);
std::string SignupPage(const DialogParams& p, const std::string& formAction, const std::string& message);
std::string ErrorPage(const std::string& title, const std::string& message);
// The name and the one line shown beside a permission's checkbox.
std::string PermissionTitle(const std::string& permission);
std::string PermissionText(const std::string& permission);

}  // namespace zem::server::social
