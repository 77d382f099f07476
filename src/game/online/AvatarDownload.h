#pragma once
// Avatar pictures from their addresses: downloaded in the background,
// decoded, cut to at most 128 x 128 from the lower-left corner and stored
// under a name of their own that an Image can show. Poll() once a frame
// moves them on; the callback gets the picture's name, or "" on failure (the
// row keeps its default picture).
#include <functional>
#include <string>

class AvatarDownload {
 public:
  static void Start(const std::string& url, std::function<void(const std::string& picture)> done);
  static void Poll();
  // Downloads still running.
  static int Pending();
  // Drops every download without calling back (a scene change, a test's end).
  static void Clear();
  // The name an address's picture is stored under.
  static std::string PictureName(const std::string& url);
};
