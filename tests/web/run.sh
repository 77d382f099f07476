#!/usr/bin/env bash
# Plays the browser build in headless chromium against a real zembrick-server.
#   tests/web/run.sh [SERVER [GAME]]   SERVER: a zembrick-server (default build/debug/zembrick-server),
#   GAME: the desktop game the page races (default build/debug/zembrick; the race is skipped without one)
# playwright-core comes from npm into build/web/node (its download cache in
# build/web/npm-cache): nothing is kept outside the work tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
server=${1:-build/debug/zembrick-server}
game=${2:-build/debug/zembrick}
[ -x "$game" ] || { echo "tests/web/run.sh: no desktop game at $game: the race is skipped" >&2; game=; }
site=build/web/site
[ -f "$site/index.html" ] || { echo "tests/web/run.sh: no page in $site (./setup.sh web builds it)" >&2; exit 1; }
[ -x "$server" ] || { echo "tests/web/run.sh: no server at $server" >&2; exit 1; }
node_dir=build/web/node
if [ ! -d "$node_dir/node_modules/playwright-core" ]; then
  mkdir -p "$node_dir"
  npm install --prefix "$node_dir" --no-audit --no-fund --no-save --cache "$PWD/build/web/npm-cache" \
    playwright-core@1 >/dev/null
fi
sizes=$(du -cb "$site"/zembrick.* "$site"/index.html | tail -1 | cut -f1)
echo "web: page and files $sizes bytes uncompressed"
ZEM_WEB_SITE=$site ZEM_SERVER=$server ZEM_GAME=${game:+$PWD/$game} NODE_PATH=$PWD/$node_dir/node_modules \
  node --test --test-concurrency=1 --test-reporter=spec tests/web/browser.test.js tests/web/social.test.js
