#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   ./setup.sh play   install what is missing, build (release) and start the game
#   ./setup.sh test   install what is missing, build (debug) and run every test
#   ./setup.sh fuzz [SECONDS]   also clang-16: build the fuzz targets, run each SECONDS (default 5)
#   ./setup.sh web    also emscripten: build the browser page into build/web/site
#   ./setup.sh web-test   also chromium: build the page and the server, and play it headless
# Packages are installed with apt-get when run as root; otherwise the exact
# apt-get line is printed and the script stops.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libtomlplusplus-dev libsqlite3-dev libglm-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libharfbuzz-dev libfribidi-dev libstb-dev
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgles-dev mesa-utils xvfb
  fonts-noto-core fonts-noto-cjk fonts-dejavu-core
  libcurl4-openssl-dev libpugixml-dev libenet-dev libcpp-httplib-dev libglib2.0-dev libsecret-1-dev
  libboost-dev libpq-dev postgresql redis-server zlib1g-dev libturbojpeg0-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  python3 sox libsox-fmt-all fluidsynth fluid-soundfont-gm
)

# Only for the fuzz build: clang-16 with libFuzzer and the sanitizers' runtime.
FUZZ_PACKAGES=(clang-16 libclang-rt-16-dev)
# Only for the browser build and its test: emscripten (with its own Node
# modules), and chromium driven by playwright-core from npm.
WEB_PACKAGES=(emscripten)
WEB_TEST_PACKAGES=(emscripten chromium)
command -v npm >/dev/null || WEB_TEST_PACKAGES+=(npm)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "setup: these Debian packages are missing; install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(jobs)"
}

case "${1:-}" in
  play)
    shift
    install_missing
    build release
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec ./build/release/zembrick "$@"
    fi
    # No display: the autopilot plays a real run offscreen, with a profile of
    # its own (the player's is never touched), and a picture of how it ended.
    profile=$(mktemp -d "${TMPDIR:-/tmp}/zembrick-play-XXXXXX")
    trap 'rm -rf "$profile"' EXIT
    picture="$PWD/build/release/last-run.png"
    echo "setup: no display here (DISPLAY is not set): the autopilot plays a run offscreen instead"
    rc=0
    ./build/release/zembrick --autopilot --no-guide --autopilot-skill 0.9 --seconds 180 --progress \
      --data-dir "$profile" --screenshot "$picture" --record-video 20 --video-dir "$PWD/build/release/videos" \
      "$@" || rc=$?
    [ -f "$picture" ] && echo "setup: a picture of the run: $picture"
    exit "$rc"
    ;;
  test)
    install_missing
    build debug
    ctest --preset debug -j "$(jobs)"
    ;;
  fuzz)
    install_missing "${FUZZ_PACKAGES[@]}"
    build fuzz
    tools/fuzz.sh "${2:-5}"
    ;;
  web)
    install_missing "${WEB_PACKAGES[@]}"
    build web
    echo "setup: the page is in build/web/site; serve it with zembrick-server --web build/web/site"
    ;;
  web-test)
    install_missing "${WEB_TEST_PACKAGES[@]}"
    build web
    # The server, and the desktop game the page races.
    [ -x build/debug/zembrick-server ] && [ -x build/debug/zembrick ] || { cmake --preset debug >/dev/null &&
      cmake --build --preset debug -j "$(jobs)" --target zembrick-server zembrick; }
    tests/web/run.sh build/debug/zembrick-server build/debug/zembrick
    ;;
  *)
    echo "usage: ./setup.sh play [game options] | ./setup.sh test | ./setup.sh fuzz [SECONDS] | ./setup.sh web | ./setup.sh web-test" >&2
    exit 2
    ;;
esac
