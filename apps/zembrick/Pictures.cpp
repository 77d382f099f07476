#include "Pictures.h"

#include <fcntl.h>
#include <spawn.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Input.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Shot {
  std::string name;
  int64_t frames;
  std::string inputs;  // script text; empty: none
  std::string open;    // a dialog or page to open on the home screen
  bool returning;      // the first-run guide already done
};

// The run is tapped into at 5.5 s (the home screen is up by then on every
// size); play starts about 0.8 s later. Moments are frames at 60 a second.
constexpr const char* kTap = "5.5 tap\n";

std::vector<Shot> RunShots() {
  std::vector<Shot> s;
  s.push_back({"home", 200, "", "", false});
  s.push_back({"home_returning", 200, "", "", true});
  s.push_back({"run_start", 350, kTap, "", true});  // the start animation
  s.push_back({"run_0_5s", 410, kTap, "", true});   // the chaser beside the hero
  s.push_back({"run_1_5s", 470, kTap, "", true});
  s.push_back({"run_4s", 620, kTap, "", true});
  s.push_back({"run_guide", 560, kTap, "", false});  // a new player's first run
  s.push_back({"run_left", 489, std::string(kTap) + "8.0 left\n", "", true});
  s.push_back({"run_jump", 501, std::string(kTap) + "8.0 up\n", "", true});
  s.push_back({"run_drop", 505, std::string(kTap) + "8.0 up\n8.3 down\n", "", true});
  s.push_back({"run_roll", 492, std::string(kTap) + "8.0 down\n", "", true});
  s.push_back({"run_board", 500, std::string(kTap) + "8.0 double\n", "", true});
  // Run straight on until something stops the hero: the crash, the save-me
  // offer, then the run's end pages.
  for (int sec : {11, 13}) s.push_back({"run_" + std::to_string(sec) + "s", sec * 60, kTap, "", true});
  // The first run's end brings the first-play bonus; after its button, the
  // new-best page, the box page and the results follow.
  const std::string end = std::string(kTap) + "20.5 press ButtonOkay\n";
  for (int sec : {20, 22, 25, 29, 34}) s.push_back({"end_" + std::to_string(sec) + "s", sec * 60, end, "", true});
  // A race's end as each player sees it: the result over the stopped run
  // (won 3 s into play) or over the crash (lost).
  s.push_back({"race_won", 13 * 60, kTap, "race:won", true});
  s.push_back({"race_lost", 19 * 60, kTap, "race:lost", true});
  return s;
}

// Every dialog under the main scene's Dialogs canvas and every page root, as
// the scene lists them, so a new page shows up here without an edit.
std::vector<Shot> BoxShots(const std::string& contentDir) {
  std::vector<Shot> s;
  std::ifstream in(contentDir + "/main/MainGame.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  if (scene.is_discarded() || !scene.contains("objects")) return s;
  for (const auto& top : scene["objects"]) {
    const std::string name = top.value("name", "");
    if (name == "Dialogs" && top.contains("children")) {
      for (const auto& d : top["children"]) {
        const std::string n = d.value("name", "");
        if (!n.empty()) s.push_back({"dialog_" + n, 420, "", "Dialogs/" + n, true});
      }
    } else if (name.rfind("Page", 0) == 0) {
      s.push_back({"page_" + name, 420, "", name, true});
    }
  }
  return s;
}

int Spawn(const std::vector<std::string>& args, const std::string& logPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

struct Picture {
  std::string name;
  std::string file;
};

// The notch of a 480-wide portrait screen on a screen of w x h: scaled by the
// shorter side, and for a landscape screen the phone turned a quarter to the
// left (its top edge becomes the left one).
engine::ScreenInsets InsetsFor(const engine::ScreenInsets& portrait, int w, int h) {
  const float k = static_cast<float>(std::min(w, h)) / 480.0f;
  engine::ScreenInsets in = portrait;
  if (w > h) in = {portrait.right, portrait.bottom, portrait.left, portrait.top};
  return {in.top * k, in.right * k, in.bottom * k, in.left * k};
}

std::string InsetsText(const engine::ScreenInsets& in) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f,%.0f,%.0f,%.0f", in.top, in.right, in.bottom, in.left);
  return buf;
}

// Tints the covered edges of a picture red, so what lies under the notch shows.
void TintInsets(const std::string& file, const engine::ScreenInsets& in) {
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(file.c_str(), &w, &h, &n, 3);
  if (!px) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x >= in.left && x < w - in.right && y >= in.top && y < h - in.bottom) continue;
      stbi_uc* p = px + (static_cast<size_t>(y) * w + x) * 3;
      p[0] = static_cast<stbi_uc>((p[0] + 255) / 2);
      p[1] = static_cast<stbi_uc>(p[1] / 2);
      p[2] = static_cast<stbi_uc>(p[2] / 2);
    }
  stbi_write_png(file.c_str(), w, h, 3, px, w * 3);
  stbi_image_free(px);
}

// One sheet per size: every picture scaled into a cell of the same size, in
// the order of the list, on a dark ground.
bool WriteSheet(const std::vector<Picture>& pictures, int width, int height, const std::string& path) {
  const int cols = width < height ? 8 : 5;
  const float scale = width < height ? 240.0f / height : 320.0f / width;
  const int cw = std::max(1, static_cast<int>(width * scale)), ch = std::max(1, static_cast<int>(height * scale));
  const int gap = 6;
  const int rows = (static_cast<int>(pictures.size()) + cols - 1) / cols;
  const int sw = cols * (cw + gap) + gap, sh = rows * (ch + gap) + gap;
  std::vector<uint8_t> sheet(static_cast<size_t>(sw) * sh * 3, 40);
  for (size_t i = 0; i < pictures.size(); ++i) {
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load(pictures[i].file.c_str(), &w, &h, &n, 3);
    if (!px) continue;
    const int ox = gap + static_cast<int>(i % cols) * (cw + gap), oy = gap + static_cast<int>(i / cols) * (ch + gap);
    // A box filter: each cell pixel averages the source pixels under it.
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        const int x0 = x * w / cw, x1 = std::max(x0 + 1, (x + 1) * w / cw);
        const int y0 = y * h / ch, y1 = std::max(y0 + 1, (y + 1) * h / ch);
        int sum[3] = {0, 0, 0}, count = 0;
        for (int yy = y0; yy < y1 && yy < h; ++yy)
          for (int xx = x0; xx < x1 && xx < w; ++xx, ++count)
            for (int k = 0; k < 3; ++k) sum[k] += px[(static_cast<size_t>(yy) * w + xx) * 3 + k];
        uint8_t* out = &sheet[(static_cast<size_t>(oy + y) * sw + ox + x) * 3];
        for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(count ? sum[k] / count : 0);
      }
    stbi_image_free(px);
  }
  return stbi_write_png(path.c_str(), sw, sh, 3, sheet.data(), sw * 3) != 0;
}

}  // namespace

int RunPicturesCommand(const PicturesCommand& c) {
  std::error_code ec;
  fs::create_directories(c.outDir + "/inputs", ec);
  if (ec) {
    std::fprintf(stderr, "zembrick pictures: cannot make %s: %s\n", c.outDir.c_str(), ec.message().c_str());
    return 1;
  }
  std::vector<Shot> shots = RunShots();
  for (Shot& s : BoxShots(c.contentDir)) shots.push_back(std::move(s));
  if (!c.only.empty())
    std::erase_if(shots,
                  [&](const Shot& s) { return std::find(c.only.begin(), c.only.end(), s.name) == c.only.end(); });
  // Pictures need no display, and no sound card either.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  struct Job {
    std::vector<std::string> args;
    std::string log, file, name, size;
    engine::ScreenInsets insets;
  };
  engine::ScreenInsets notch;
  const bool withNotch = !c.safeArea.empty() && engine::ScreenInsets::Parse(c.safeArea, notch);
  std::vector<Job> jobs;
  for (const Shot& s : shots) {
    std::string inputs;
    if (!s.inputs.empty()) {
      inputs = c.outDir + "/inputs/" + s.name + ".txt";
      std::ofstream(inputs) << s.inputs;
    }
    for (const std::string& size : c.sizes) {
      const std::string dir = c.outDir + "/" + size;
      fs::create_directories(dir + "/logs", ec);
      Job j;
      j.name = s.name;
      j.size = size;
      j.file = dir + "/" + s.name + ".png";
      j.log = dir + "/logs/" + s.name + ".txt";
      // A fresh player's folder per picture: nothing one picture does shows in another.
      const std::string data = dir + "/logs/" + s.name + ".data";
      fs::remove_all(data, ec);
      j.args = {c.program, "--screenshot", j.file,      "--frames", std::to_string(s.frames),
                "--size",  size,           "--seed",    "1",        "--data-dir",
                data,      "--content",    c.contentDir};
      if (!inputs.empty()) j.args.insert(j.args.end(), {"--inputs", inputs});
      if (!s.open.empty()) j.args.insert(j.args.end(), {"--open", s.open});
      if (s.returning) j.args.push_back("--no-guide");
      if (int w = 0, h = 0; withNotch && std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2) {
        j.insets = InsetsFor(notch, w, h);
        j.args.insert(j.args.end(), {"--safe-area", InsetsText(j.insets)});
      }
      jobs.push_back(std::move(j));
    }
  }

  std::map<pid_t, size_t> running;
  std::vector<bool> ok(jobs.size(), false);
  size_t next = 0;
  int failed = 0;
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && static_cast<int>(running.size()) < std::max(1, c.jobs)) {
      const pid_t pid = Spawn(jobs[next].args, jobs[next].log);
      if (pid < 0) {
        std::fprintf(stderr, "zembrick pictures: could not start %s\n", c.program.c_str());
        ++failed;
      } else {
        running[pid] = next;
      }
      ++next;
    }
    if (running.empty()) break;
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    auto it = running.find(done);
    if (it == running.end()) continue;
    const Job& j = jobs[it->second];
    ok[it->second] = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(j.file);
    if (ok[it->second] && withNotch) TintInsets(j.file, j.insets);
    if (!ok[it->second]) {
      ++failed;
      std::fprintf(stderr, "zembrick pictures: %s at %s failed (see %s)\n", j.name.c_str(), j.size.c_str(),
                   j.log.c_str());
    }
    running.erase(it);
  }

  // The sheets and one page that names every picture.
  std::ofstream html(c.outDir + "/index.html");
  html << "<!doctype html><meta charset=utf-8><title>Zembrick pictures</title>"
          "<style>body{background:#222;color:#ddd;font:13px sans-serif}figure{display:inline-block;margin:6px}"
          "img{max-height:320px;max-width:420px;display:block}</style>\n";
  for (const std::string& size : c.sizes) {
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2) continue;
    std::vector<Picture> pictures;
    html << "<h2>" << size << "</h2><p><a href=\"sheet_" << size << ".png\">contact sheet</a></p>\n";
    for (size_t i = 0; i < jobs.size(); ++i)
      if (jobs[i].size == size && ok[i]) {
        pictures.push_back({jobs[i].name, jobs[i].file});
        html << "<figure><a href=\"" << size << "/" << jobs[i].name << ".png\"><img src=\"" << size << "/"
             << jobs[i].name << ".png\"></a><figcaption>" << jobs[i].name << "</figcaption></figure>\n";
      }
    const std::string sheet = c.outDir + "/sheet_" + size + ".png";
    std::ofstream order(c.outDir + "/sheet_" + size + ".txt");
    for (size_t i = 0; i < pictures.size(); ++i) order << i + 1 << " " << pictures[i].name << "\n";
    if (!WriteSheet(pictures, w, h, sheet)) {
      std::fprintf(stderr, "zembrick pictures: could not write %s\n", sheet.c_str());
      ++failed;
    }
  }
  std::printf("pictures: %zu made, %d failed, in %s (index.html, sheet_WxH.png)\n",
              jobs.size() - static_cast<size_t>(std::max(0, failed)), failed, c.outDir.c_str());
  return failed ? 1 : 0;
}
