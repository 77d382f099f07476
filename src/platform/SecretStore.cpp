/*
 * Keeps named secrets either as small files or in the desktop's Secret Service through libsecret,
 * behind one interface. OpenSecretStore picks the store when called, and the two share nothing: a
 * secret saved in one is not looked up in the other. File saves go through a temporary file that
 * is renamed over the old one.
 */
#include "platform/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"

#ifdef ZEM_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace platform {

std::string FileSecretStore::PathOf(const std::string& name) const {
  std::string safe;
  // Replacing other characters keeps the name a single path component: "../token" becomes
  // "___token".
  for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return folder_ + "/" + safe;
}

std::optional<std::string> FileSecretStore::Load(const std::string& name) {
  const int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string value;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) value.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return value;
}

bool FileSecretStore::Save(const std::string& name, const std::string& value) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  ::chmod(folder_.c_str(), 0700);
  // The temporary file sits in the same folder, so the rename stays within one file system. One
  // left by an earlier crash is removed first, as O_EXCL refuses an existing file.
  const std::string path = PathOf(name), temp = path + ".new";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);  // whatever the umask says
  // A short write counts as failure, and the old secret then stays in place.
  bool ok = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void FileSecretStore::Erase(const std::string& name) { ::unlink(PathOf(name).c_str()); }

#ifdef ZEM_HAVE_LIBSECRET
namespace {
// Items are found by the schema name and the "name" attribute, so changing either hides secrets
// already stored.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.zembrick.Secret",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

class LibsecretStore : public SecretStore {
 public:
  std::optional<std::string> Load(const std::string& name) override {
    GError* error = nullptr;
    gchar* v = secret_password_lookup_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) g_error_free(error);
    // A missing secret and a failed lookup both give null, and callers see nullopt for either.
    if (!v) return std::nullopt;
    std::string value(v);
    secret_password_free(v);
    return value;
  }
  bool Save(const std::string& name, const std::string& value) override {
    GError* error = nullptr;
    const bool ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, ("Zembrick " + name).c_str(),
                                               value.c_str(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) g_error_free(error);
    return ok;
  }
  void Erase(const std::string& name) override {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) g_error_free(error);
  }
  std::string Describe() const override { return "the desktop's secret store"; }
};

// True when a Secret Service answers: a round trip that stores nothing.
bool SecretServiceAnswers() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Without a session bus address the service is not asked at all, and the file store is used.
  if (!bus || !*bus) return false;
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (error) g_error_free(error);
  if (!service) return false;
  g_object_unref(service);
  return true;
}
}  // namespace
#endif

std::unique_ptr<SecretStore> OpenSecretStore(const std::string& fallbackFolder) {
#ifdef ZEM_HAVE_LIBSECRET
  if (SecretServiceAnswers()) return std::make_unique<LibsecretStore>();
#endif
  return std::make_unique<FileSecretStore>(fallbackFolder);
}

}  // namespace platform
