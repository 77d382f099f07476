#pragma once
// The social network binding of the desktop: the game's own social service
// (zembrick-server's /social, or any graph service of the same shape at the
// configured address). Login is OAuth 2.0 with an authorization code and
// PKCE: the login page opens in the user's browser (through WebBrowser, so
// xdg-open on the desktop) and comes back to a one-shot port on 127.0.0.1.
// The access token lives in a SecretStore and is never logged.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Http.h"
#include "platform/LoopbackRedirect.h"
#include "platform/SecretStore.h"
#include "platform/SocialNetwork.h"

namespace platform {

struct SocialServiceSettings {
  std::string graphBase = "http://127.0.0.1:8080/social/";  // ends with "/"
  std::string appId = "zembrick";
  double loginSeconds = 300.0;  // the browser login is given up after this long
  double requestSeconds = 15.0;
};

class SocialServiceNetwork : public SocialNetwork {
 public:
  SocialServiceNetwork(SocialServiceSettings settings, std::unique_ptr<SecretStore> secrets);
  ~SocialServiceNetwork() override;

  void Init(std::function<void()> done) override;
  bool IsInitialized() const override { return initialized_; }
  void ActivateApp() override;
  bool IsLoggedIn() const override;
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                std::function<void(const LoginResult&)> done) override;
  void LogInWithPublishPermissions(const std::vector<std::string>& permissions,
                                   std::function<void(const LoginResult&)> done) override;
  std::string UserId() const override { return IsLoggedIn() ? userId_ : std::string(); }
  void API(const std::string& path, const std::string& method, const SocialFields& fields,
           std::function<void(const GraphResult&)> done) override;
  void PostPicture(const std::string& path, const std::string& field, const std::string& fileName,
                   const std::string& pngBytes, std::function<void(const GraphResult&)> done) override;
  void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                 const std::string& pictureUrl, std::function<void(const GraphResult&)> done) override;
  void FeedShare(const std::string& link, const std::string& linkName, const std::string& caption,
                 const std::string& description, const std::string& picture,
                 std::function<void(const GraphResult&)> done) override;
  void AppRequest(const std::string& message, int maxRecipients, const std::string& data, const std::string& title,
                  std::function<void(const GraphResult&)> done) override;
  void Poll() override;

  // Forgets the token here and in the store.
  void LogOut();
  const std::vector<std::string>& Granted() const { return granted_; }
  // Times the app was reported active (start-up and each return from the background).
  int Activations() const { return activations_; }
  // A browser login is under way.
  bool LoginWaiting() const { return login_ != nullptr; }
  // The full address of a graph path ("/me?..." or "me/photos").
  std::string Address(const std::string& path) const;

 private:
  struct Pending {
    std::shared_ptr<HttpRequest> request;
    std::function<void(const GraphResult&)> done;
  };
  struct Login {
    LoopbackRedirect port;
    std::string verifier, state;
    std::vector<std::string> asked;
    std::function<void(const LoginResult&)> done;
    double deadline = 0.0;
    std::shared_ptr<HttpRequest> exchange;
  };
  void StartLogin(const std::vector<std::string>& scopes, std::function<void(const LoginResult&)> done);
  void FinishLogin(LoginResult result);
  void Send(Http::Send send, std::function<void(const GraphResult&)> done);
  void SaveToken();

  SocialServiceSettings settings_;
  std::unique_ptr<SecretStore> secrets_;
  bool initialized_ = false;
  int activations_ = 0;
  std::string token_, userId_;
  int64_t expiresAt_ = 0;
  std::vector<std::string> granted_;
  std::unique_ptr<Login> login_;
  std::vector<Pending> pending_;
};

}  // namespace platform
