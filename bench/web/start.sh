#!/usr/bin/env bash
# The browser build's start time in headless chromium (bench/web/start_bench.js).
#   bench/web/start.sh [RUNS] [SERVER]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
server=${2:-build/debug/zembrick-server}
node_dir=build/web/node
[ -f build/web/site/index.html ] || { echo "start.sh: no page (./setup.sh web)" >&2; exit 1; }
[ -d "$node_dir/node_modules/playwright-core" ] || { echo "start.sh: no playwright-core (./setup.sh web-test)" >&2; exit 1; }
ZEM_WEB_SITE=build/web/site ZEM_SERVER=$server NODE_PATH=$PWD/$node_dir/node_modules node bench/web/start_bench.js "$runs"
