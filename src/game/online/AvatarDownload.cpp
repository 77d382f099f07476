/*
 * Start answers at once for a blank address or a picture already stored, and otherwise adds a
 * request to one list shared by all callers. Poll takes finished requests off that list, stores
 * their pictures and calls back. The name hashed from the address joins the two: Poll stores under
 * it and Start looks it up.
 */
#include "game/online/AvatarDownload.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/PictureStore.h"
#include "platform/Http.h"
#include "platform/PictureDecode.h"

namespace {

struct Download {
  std::string url;
  std::shared_ptr<platform::HttpRequest> request;
  std::function<void(const std::string&)> done;
};

std::vector<Download>& Downloads() {
  static std::vector<Download> d;
  return d;
}

constexpr int kSide = 128;

}  // namespace

std::string AvatarDownload::PictureName(const std::string& url) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a: a short stable name per address
  for (unsigned char c : url) h = (h ^ c) * 1099511628211ull;
  char name[32];
  // Sixteen hex digits after the 7 characters of the prefix make 23, so the name and its end mark
  // fit in 32.
  std::snprintf(name, sizeof name, "avatar-%016llx", static_cast<unsigned long long>(h));
  return name;
}

void AvatarDownload::Start(const std::string& url, std::function<void(const std::string&)> done) {
  if (url.empty() || url == "Null") {
    if (done) done("");
    return;
  }
  // Already here from an earlier row or run.
  const std::string name = PictureName(url);
  if (engine::PictureStore::Find(name)) {
    if (done) done(name);
    return;
  }
  Downloads().push_back({url, platform::Http::Get(url, 10.0), std::move(done)});
}

void AvatarDownload::Poll() {
  auto& list = Downloads();
  for (size_t i = 0; i < list.size();) {
    if (!list[i].request->IsDone()) {
      ++i;
      continue;
    }
    // The entry leaves the list before its callback runs, so the callback may itself call Start or
    // Clear. The index stays put because erasing moves the next entry into this place.
    Download d = std::move(list[i]);
    list.erase(list.begin() + static_cast<long>(i));
    std::string picture;
    const std::string error = d.request->Error();
    platform::DecodedPicture decoded;
    std::string why;
    if (!error.empty()) {
      engine::Log("avatar: " + d.url + ": " + error);
    } else if (!platform::DecodePicture(d.request->Body(), decoded, &why)) {
      engine::Log("avatar: " + d.url + ": " + why);
    } else {
      platform::DecodedPicture cut = platform::CutFromLowerLeft(decoded, kSide, kSide);
      picture = PictureName(d.url);
      // A refused store ends like a failed download: the callback gets an empty name.
      if (!engine::PictureStore::Set(picture, cut.width, cut.height, std::move(cut.rgba))) picture.clear();
    }
    if (d.done) d.done(picture);
  }
}

int AvatarDownload::Pending() { return static_cast<int>(Downloads().size()); }

void AvatarDownload::Clear() { Downloads().clear(); }
