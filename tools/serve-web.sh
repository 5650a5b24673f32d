#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Serves the web build's site (tools/build-web.sh) on this machine only.
#   tools/serve-web.sh [SITE_DIR] [PORT]   (default: build-web/site, 8000)
# Stop it with Ctrl+C.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
site=${1:-"$top/build-web/site"}
port=${2:-8000}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if [ ! -f "$site/index.html" ]; then
    echo "serve-web: no site in $site: run tools/build-web.sh first" >&2
    exit 1
fi
echo "Earthguard is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec "$python" -m http.server --bind 127.0.0.1 --directory "$site" "$port"
