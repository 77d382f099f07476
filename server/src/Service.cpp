/*
 * Routes a request by its path, the first match winning: health, then the rate limit, then the
 * social, ad, link, icon and web site answers, and last the score scripts under the base path. A
 * route either fills the reply at once or, for an accepted post, leaves it to the writer, whose
 * callback sends it later. The score scripts share their checks of method, content type and form
 * before each reads its own fields.
 */
#include "Service.h"

#include "web/WebSite.h"

#include <chrono>

#include "Log.h"
#include "ads/AdService.h"
#include "social/SocialService.h"

namespace zem::server {

namespace {

void Fail(Reply& r, unsigned status, std::string_view reason) {
  r.status = status;
  r.body = "Error: ";
  r.body += reason;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The whole list goes out as the answer made when it last changed.
void Answer(const Boards::Text& list, size_t limit, Reply& r) {
  // With 100 records, a limit of 100 or more sends the ready text and a limit of 20 cuts a new
  // body. The pointer to the text shares ownership of the list, so the text lives until the reply
  // is gone, even if the board has moved on to a newer list.
  if (limit >= list->records)
    r.wire = std::shared_ptr<const std::string>(list, &list->wire);
  else
    r.body = Boards::Cut(*list, limit);
}

}  // namespace

// The configuration, boards and writer are held by reference and must outlive the service; the
// goals and the icon are its own.
Service::Service(const ServerConfig& config, Boards& boards, Writer& writer, GoalBook goals, std::string icon)
    : config_(config),
      boards_(boards),
      writer_(writer),
      goals_(std::move(goals)),
      icon_(std::move(icon)),
      limiter_(config.ratePerSecond, config.rateBurst) {
  iconType_ = EndsWith(config.iconPath, ".jpg") || EndsWith(config.iconPath, ".jpeg") ? "image/jpeg" : "image/png";
}

bool Service::Handle(const Request& req, Reply& now, std::function<void(Reply)> later) {
  const size_t q = req.target.find('?');
  const std::string_view path = req.target.substr(0, q);
  const std::string_view query = q == std::string_view::npos ? std::string_view{} : req.target.substr(q + 1);

  // Answered before the limiter, so frequent health probes are never refused with 429.
  if (path == config_.healthPath) {
    if (stopping_)
      Fail(now, 503, "stopping");
    else
      now.body = "ok";
    return true;
  }
  // From here on a request costs a token whatever its answer, a 404 included.
  if (!limiter_.Allow(req.peer)) {
    Fail(now, 429, "too many requests");
    return true;
  }
  if (social_ && social_->Owns(path)) {
    social_->Handle(req, now);
    return true;
  }
  if (ads_ && ads_->Handles(path)) {
    ads_->Handle(req, path, now);
    return true;
  }
  if (path == config_.linkPath) {
    FormFields fields;
    std::string error;
    const std::string* index = nullptr;
    if (ParseForm(query, fields, error)) index = FindField(fields, "index");
    const auto i = index ? ParseWhole(*index, 1000) : std::nullopt;
    // With three pages configured, index 2 is the last one taken. A missing or unreadable index
    // gets the same 404.
    if (!i || *i >= static_cast<int64_t>(config_.linkPages.size())) {
      Fail(now, 404, "no such link");
      return true;
    }
    now.status = 302;
    now.location = config_.linkPages[static_cast<size_t>(*i)];
    now.body = now.location;
    return true;
  }
  if (path == config_.iconPath) {
    if (icon_.empty()) {
      Fail(now, 404, "no icon");
      return true;
    }
    now.contentType = iconType_;
    now.body = icon_;
    return true;
  }
  if (site_ && site_->Serve(req, now)) return true;
  const std::string_view base = config_.basePath;
  // The path must be longer than the base, so the bare base path is a 404. What follows the base
  // is the script name, matched whole and with its case.
  if (path.size() > base.size() && path.substr(0, base.size()) == base)
    return HandleScore(path.substr(base.size()), req, now, later);
  Fail(now, 404, "not found");
  return true;
}

size_t Service::BodyLimit(std::string_view target) const {
  // Cut at the query as in Handle, so that both put the same question to the social service.
  const std::string_view path = target.substr(0, target.find('?'));
  return social_ && social_->Owns(path) ? social_->BodyLimit(target) : config_.maxBodyBytes;
}

bool Service::HandleScore(std::string_view script, const Request& req, Reply& now, std::function<void(Reply)>& later) {
  enum class Kind { post, world, country, race, missions, challenge };
  static const std::pair<std::string_view, Kind> scripts[] = {
      {"PostScoreZR.php", Kind::post},          {"GetScoreZR.php", Kind::world},
      {"GetScoreCountryZR.php", Kind::country}, {"GetDataMultiplayerZR.php", Kind::race},
      {"GetMissions.php", Kind::missions},      {"GetChallenge.php", Kind::challenge}};
  // Points into the static table, so it stays valid after the loop.
  const Kind* kind = nullptr;
  for (const auto& [name, k] : scripts)
    if (script == name) kind = &k;
  if (!kind) {
    Fail(now, 404, "not found");
    return true;
  }
  if (req.method != "POST") {
    Fail(now, 405, "send a form by POST");
    return true;
  }
  // Parameters are dropped, so "application/x-www-form-urlencoded; charset=utf-8" passes. A
  // request with no content type passes too.
  const std::string_view type = req.contentType.substr(0, req.contentType.find(';'));
  if (!type.empty() && type != "application/x-www-form-urlencoded") {
    Fail(now, 415, "send a url-encoded form");
    return true;
  }
  // One per thread, reused: its vector and strings keep their room between requests.
  thread_local FormFields form;
  std::string error;
  if (!ParseForm(req.body, form, error)) {
    Fail(now, 400, error);
    return true;
  }
  switch (*kind) {
    case Kind::post: {
      // In each case a failed read breaks out of the switch to the 400 at the end, which sends the
      // reason left in `error`.
      auto post = ReadPost(form, config_.limits, error);
      if (!post) break;
      // The callback may run after this call has returned, so it captures `later` alone and
      // nothing of `now` or `req`. The ready answer's Content-Length of 4 counts "Done"; change
      // them together.
      writer_.Submit(std::move(*post), [later = std::move(later)](bool stored) {
        // Every post gets the same answer: made once, sent as it is.
        static const auto done = std::make_shared<const std::string>(
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 4\r\n\r\nDone");
        Reply r;
        if (stored)
          r.wire = done;
        else
          Fail(r, 503, "not stored, try again");
        later(std::move(r));
      });
      // The one path that returns false: `later` has been moved away and `now` must not be sent.
      return false;
    }
    case Kind::world:
    case Kind::race: {
      const auto limit = ReadListRequest(form, config_.limits, error);
      if (!limit) break;
      Answer(*kind == Kind::world ? boards_.World() : boards_.Race(), *limit, now);
      return true;
    }
    case Kind::country: {
      const auto limit = ReadListRequest(form, config_.limits, error);
      if (!limit) break;
      const auto code = ReadCountryField(form, error);
      if (!code) break;
      Answer(boards_.Country(*code), *limit, now);
      return true;
    }
    case Kind::missions:
    case Kind::challenge: {
      const bool missions = *kind == Kind::missions;
      if (!CheckTable(form, missions ? kMissionsTable : kChallengeTable, error)) break;
      const int64_t secs =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
      // The day is worked out per request from the clock and the configured offset, so the goals
      // change at that offset's midnight without a timer.
      const int64_t day = GoalBook::DayOf(secs, config_.goalUtcOffsetMinutes);
      now.body = missions ? goals_.MissionRecord(day) : goals_.ChallengeRecord(day);
      return true;
    }
  }
  Fail(now, 400, error);
  return true;
}

}  // namespace zem::server
