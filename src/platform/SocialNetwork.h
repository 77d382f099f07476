#pragma once
// The social network as the game sees it: initialise, log in with
// permissions, the current user, graph requests, link shares, feed shares,
// app requests and picture posts. Every answer arrives as a callback from
// Poll(), on the game's thread. The game reaches the binding in use through
// Current(); with none set (headless runs, tests that need none) there is no
// network: nobody is logged in and every request answers "no social network".
//
// Sections: answers | the interface | the binding in use.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// ---- answers

struct GraphResult {
  std::string error;    // "" when it worked
  std::string rawText;  // the answer as it came (JSON text, or empty for a picture)
  nlohmann::json dict;  // the answer parsed, or null when it is not JSON
  std::string picture;  // the picture's file bytes (PNG or JPEG) when the answer is one
};

struct LoginResult {
  std::string error;  // "" when it worked
  bool cancelled = false;
  std::vector<std::string> granted;
};

using SocialFields = std::vector<std::pair<std::string, std::string>>;

// ---- the interface

class SocialNetwork {
 public:
  virtual ~SocialNetwork() = default;
  virtual void Init(std::function<void()> done) = 0;
  virtual bool IsInitialized() const = 0;
  // The app has become active (start-up or back from the background).
  virtual void ActivateApp() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                        std::function<void(const LoginResult&)> done) = 0;
  virtual void LogInWithPublishPermissions(const std::vector<std::string>& permissions,
                                           std::function<void(const LoginResult&)> done) = 0;
  // The logged-in user's id ("" when logged out).
  virtual std::string UserId() const = 0;
  // A graph request: `path` relative to the graph address, "GET" or "POST".
  virtual void API(const std::string& path, const std::string& method, const SocialFields& fields,
                   std::function<void(const GraphResult&)> done) = 0;
  // A picture post (multipart form with one file field).
  virtual void PostPicture(const std::string& path, const std::string& field, const std::string& fileName,
                           const std::string& pngBytes, std::function<void(const GraphResult&)> done) = 0;
  virtual void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                         const std::string& pictureUrl, std::function<void(const GraphResult&)> done) = 0;
  virtual void FeedShare(const std::string& link, const std::string& linkName, const std::string& caption,
                         const std::string& description, const std::string& picture,
                         std::function<void(const GraphResult&)> done) = 0;
  // An application request to friends; the callback gets the raw answer
  // (JSON with "request" and "to", the invited ids joined by ",").
  virtual void AppRequest(const std::string& message, int maxRecipients, const std::string& data,
                          const std::string& title, std::function<void(const GraphResult&)> done) = 0;
  // Moves logins and requests on and calls back those that ended; once a frame.
  virtual void Poll() = 0;

  // ---- the binding in use (not owned); nullptr for none
  static SocialNetwork* Current();
  static void SetCurrent(SocialNetwork* network);
};

}  // namespace platform
