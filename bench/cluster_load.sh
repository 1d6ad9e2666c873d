#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cluster trial (scripts/cluster) under simulated players (cluster_load): the same load on 1,
# 2 and 3 server processes behind haproxy over TLS, then 3 processes with one of them killed by
# SIGKILL half-way. Each server process is pinned to cores of its own, and so are PostgreSQL,
# haproxy and the players, so that the processes do not share their cores with the rest.
# The trial's folder (with the database) is made in /dev/shm where there is one, so that the
# figures are the processes' and not those of a disk shared with other work; commits still wait
# for their flush as on a disk.
# Usage: bench/cluster_load.sh [build dir] [seconds] [repeats]   (a Release build gives the real
# figures). The players and the cores are set from the environment:
#   NF_LOAD_THREADS (256) threads of players, NF_LOAD_MATCHES (1) matches a thread, two seats each;
#   NF_LOAD_INTERVAL_MS (0) the time between a seat's polls: 0 polls again as soon as answered,
#     which measures what the cluster can serve; 1000 is a player's pace, used for the kill
#     (NF_KILL_THREADS (256) and NF_KILL_MATCHES (3) matches a thread then);
#   NF_NODE_CPUS ("0 1 2") the cores of each server process, NF_PG_CPUS (3-6),
#   NF_PROXY_CPUS (7-9) and NF_LOAD_CPUS (10-14).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
seconds="${2:-10}"
repeats="${3:-1}"
if [ -z "${NF_CLUSTER_DIR:-}" ]; then
  work="$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")"
  chmod 755 "$work"  # the database's own user must reach its folder inside
  export NF_CLUSTER_DIR="$work/cluster"
fi
export NF_SERVER="$build/server/ninefleets-server"
export NF_CLUSTER_FLAGS="--limits guests=0,tables=0,signins=0 --connections-per-address 20000"
export NF_CLUSTER_CPUS="${NF_NODE_CPUS:-0 1 2}"
export NF_CLUSTER_PG_CPUS="${NF_PG_CPUS:-3-6}"
export NF_CLUSTER_PROXY_CPUS="${NF_PROXY_CPUS:-7-9}"
load_cpus="${NF_LOAD_CPUS:-10-14}"
https="${NF_CLUSTER_HTTPS:-8443}"
first="${NF_CLUSTER_PORT:-9001}"
trap '"$here/scripts/cluster" stop >/dev/null 2>&1 || true; [ -z "${work:-}" ] || rm -rf "$work"' EXIT

players() {  # N THREADS MATCHES INTERVAL SECONDS [more cluster_load flags]
  local n="$1" threads="$2" matches="$3" interval="$4" secs="$5"
  shift 5
  local direct
  direct="$(seq -s, "$first" $((first + n - 1)))"
  taskset -c "$load_cpus" "$build/bench/cluster_load" --url "https://localhost:$https" \
    --ca "$NF_CLUSTER_DIR/tls/cert.pem" --secret "$NF_CLUSTER_DIR/secret" --threads "$threads" \
    --matches "$matches" --interval-ms "$interval" --seconds "$secs" --direct "$direct" "$@"
}

status=0
for r in $(seq "$repeats"); do
  for n in 1 2 3; do
    "$here/scripts/cluster" start "$n" >/dev/null
    echo "== run $r: $n process(es) behind haproxy, ${seconds}s; $(uptime | sed 's/.*load/load/')"
    players "$n" "${NF_LOAD_THREADS:-256}" "${NF_LOAD_MATCHES:-1}" "${NF_LOAD_INTERVAL_MS:-0}" \
      "$seconds" || status=1
    "$here/scripts/cluster" stop >/dev/null
  done
  "$here/scripts/cluster" start 3 >/dev/null
  echo "== run $r: 3 processes, players at one poll a second, node1 killed at $((seconds / 2))s;" \
    "$(uptime | sed 's/.*load/load/')"
  players 3 "${NF_KILL_THREADS:-256}" "${NF_KILL_MATCHES:-3}" 1000 "$seconds" \
    --kill-pid "$(cat "$NF_CLUSTER_DIR/node1.pid")" --kill-at $((seconds / 2)) || status=1
  "$here/scripts/cluster" stop >/dev/null
done
exit "$status"
