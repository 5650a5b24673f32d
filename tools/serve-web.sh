#!/bin/sh

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Serves the web build's site (tools/build-web.sh) on this machine only,
# each file compressed where the site has a compressed copy of it and the
# browser takes it (tools/build/serve-site.py).
#   tools/serve-web.sh [SITE_DIR] [PORT]   (default: build-web/site, 8000;
#                                           port 0: a free one)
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
exec "$python" "$top/tools/build/serve-site.py" "$site" "$port"
