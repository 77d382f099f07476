/*
 * Runs one conversation with the location service on a worker thread and keeps its outcome for
 * other threads. Ask obtains a client object, sets it up, starts it, then polls until a position
 * arrives, the time runs out or the destructor raises stop_. The outcome is either fix_ or
 * problem_, both guarded by mutex_, and the accessors return copies. A stop during polling leaves
 * both empty.
 */
#include "platform/GeoClueLocation.h"

#include <gio/gio.h>

#include <chrono>

namespace platform {

namespace {
constexpr const char* kService = "org.freedesktop.GeoClue2";
// Bounds each method call on its own, so one slow answer costs up to 5 seconds.
constexpr int kCallMs = 5000;
constexpr unsigned kAccuracyCountry = 1;  // all the game needs: which country
}  // namespace

GeoClueLocation::GeoClueLocation(double timeoutSeconds) : worker_([this, timeoutSeconds] { Ask(timeoutSeconds); }) {}

GeoClueLocation::~GeoClueLocation() {
  // Raised before the join so that the polling loop ends; Ask looks at it only between rounds, so
  // the join can still wait for a sleep or a call under way.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

std::optional<LocationFix> GeoClueLocation::LastFix() {
  std::lock_guard<std::mutex> lock(mutex_);
  return fix_;
}

std::string GeoClueLocation::Problem() {
  std::lock_guard<std::mutex> lock(mutex_);
  return problem_;
}

void GeoClueLocation::Ask(double timeoutSeconds) {
  // Takes over the error and frees it without clearing the caller's pointer, so a caller that
  // passes one must return without using it again.
  auto fail = [&](const std::string& why, GError* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    problem_ = why + (error ? std::string(": ") + error->message : std::string());
    if (error) g_error_free(error);
  };
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (!bus) return fail("no system bus", error);
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, "/org/freedesktop/GeoClue2/Manager", "org.freedesktop.GeoClue2.Manager", "GetClient", nullptr,
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallMs, nullptr, &error);
  if (!reply) {
    g_object_unref(bus);
    return fail("no location service", error);
  }
  const gchar* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  // "&o" only borrows the string from the reply, so it is copied before the reply is released.
  const std::string client = path;
  g_variant_unref(reply);
  auto setProperty = [&](const char* name, GVariant* value) {
    GVariant* r = g_dbus_connection_call_sync(bus, kService, client.c_str(), "org.freedesktop.DBus.Properties", "Set",
                                              g_variant_new("(ssv)", "org.freedesktop.GeoClue2.Client", name, value),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, kCallMs, nullptr, &error);
    if (r) g_variant_unref(r);
    return r != nullptr;
  };
  auto call = [&](const char* method) {
    GVariant* r = g_dbus_connection_call_sync(bus, kService, client.c_str(), "org.freedesktop.GeoClue2.Client", method,
                                              nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallMs, nullptr, &error);
    if (r) g_variant_unref(r);
    return r != nullptr;
  };
  // The caller owns the returned value and must unref it; null means the call failed and left
  // error set.
  auto getProperty = [&](const char* object, const char* iface, const char* name) -> GVariant* {
    GVariant* r = g_dbus_connection_call_sync(bus, kService, object, "org.freedesktop.DBus.Properties", "Get",
                                              g_variant_new("(ss)", iface, name), G_VARIANT_TYPE("(v)"),
                                              G_DBUS_CALL_FLAGS_NONE, kCallMs, nullptr, &error);
    if (!r) return nullptr;
    GVariant* inner = nullptr;
    g_variant_get(r, "(v)", &inner);
    g_variant_unref(r);
    return inner;
  };
  // The properties go first because the service checks them on Start. The || stops at the first
  // failure, so error holds that one failure when it is reported.
  if (!setProperty("DesktopId", g_variant_new_string("zembrick")) ||
      !setProperty("RequestedAccuracyLevel", g_variant_new_uint32(kAccuracyCountry)) || !call("Start")) {
    fail("the location service refused", error);
    g_object_unref(bus);
    return;
  }
  // The service tells of a fix through the client's Location property; a
  // path of "/" means none yet.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  bool found = false;
  // The deadline is tested between rounds; with 20 seconds and a 250 ms pause there are at most
  // about 80 rounds.
  while (!stop_ && std::chrono::steady_clock::now() < end && !found) {
    if (GVariant* loc = getProperty(client.c_str(), "org.freedesktop.GeoClue2.Client", "Location")) {
      const std::string where = g_variant_get_string(loc, nullptr);
      g_variant_unref(loc);
      if (where != "/") {
        GVariant* lat = getProperty(where.c_str(), "org.freedesktop.GeoClue2.Location", "Latitude");
        GVariant* lon = getProperty(where.c_str(), "org.freedesktop.GeoClue2.Location", "Longitude");
        if (lat && lon) {
          // Both coordinates are stored under one lock, so LastFix sees a whole position or none.
          std::lock_guard<std::mutex> lock(mutex_);
          fix_ = LocationFix{g_variant_get_double(lat), g_variant_get_double(lon)};
          found = true;
        }
        if (lat) g_variant_unref(lat);
        if (lon) g_variant_unref(lon);
      }
    } else if (error) {
      // A failed read of Location is not final: clearing the error lets the next round pass a
      // clean pointer.
      g_error_free(error);
      error = nullptr;
    }
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  // The cast drops fractions, so 2.5 is reported as "2 s".
  if (!found && !stop_) fail("no position within " + std::to_string(static_cast<int>(timeoutSeconds)) + " s", nullptr);
  call("Stop");
  if (error) g_error_free(error);
  g_object_unref(bus);
}

}  // namespace platform
