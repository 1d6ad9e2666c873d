#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Polls of the cluster trial (scripts/cluster) through haproxy over TLS, with 1, 2 and 3 server
# processes in turn: one running 2-seat table per process count, 400 connections of wrk.
# Usage: bench/cluster_load.sh [build dir] [seconds]   (a Release build gives the real figures)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
seconds="${2:-10}"
if [ -z "${NF_CLUSTER_DIR:-}" ]; then
  work="$(mktemp -d)"
  chmod 755 "$work"  # the database's own user must reach its folder inside
  export NF_CLUSTER_DIR="$work/cluster"
fi
export NF_SERVER="$build/server/ninefleets-server"
export NF_CLUSTER_FLAGS="--limits guests=0,tables=0,signins=0 --connections-per-address 20000"
https="${NF_CLUSTER_HTTPS:-8443}"
first="${NF_CLUSTER_PORT:-9001}"
trap '"$here/scripts/cluster" stop >/dev/null 2>&1 || true' EXIT
for n in 1 2 3; do
  "$here/scripts/cluster" start "$n" >/dev/null
  NF_BENCH_SECRET="$(cat "$NF_CLUSTER_DIR/secret")"
  export NF_BENCH_SECRET
  NF_POLL_BODY="$("$build/bench/server_load" table "$first" -)"
  export NF_POLL_BODY
  echo "== $n process(es) behind haproxy: gametable.php polls over TLS, 400 connections, ${seconds}s"
  wrk -t4 -c400 -d"${seconds}s" --latency -s "$here/bench/server_poll.lua" \
    "https://localhost:$https/multiv4/multigame/gametable.php?timestamp=1" |
    grep -E "Requests/sec|99%|50%|Non-2xx|Socket errors"
  "$here/scripts/cluster" stop >/dev/null
done
