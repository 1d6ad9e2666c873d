#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Load figures of the game server, all on this machine in one run:
#  1. gametable.php polls of one running 2-seat table from 200 connections (wrk), beside a bare
#     Beast server answering "ok" at once (server_trivial_http) and the server's own HTTP layer
#     answering "ok" (server_trivial_http ... stack); and polls of a table one of whose seats has
#     gone (a second server, leaving after 2 s). Each line gives the server's processor time per
#     request too (user and system, from /proc), which a machine busy with other work changes
#     less than the rate;
#  2. accepted turns per second on SQLite, 64 tables at once (server_load turns), and the
#     server's processor time per turn;
#  3. the server's memory with 10,000 idle keep-alive connections (server_load idle);
#  4. a table's poll latency while 64 connections flood password sign-ins (server_load flood).
# Usage: bench/server_load.sh [build dir] [seconds]   (a Release build gives the real figures)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
seconds="${2:-10}"
work="$(mktemp -d)"
pids=()
turns_data=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  [ -z "$turns_data" ] || rm -rf "$turns_data"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true  # the idle crowd needs 10,000 descriptors

export NF_BENCH_SECRET="bench-secret-$(date +%s)"
echo "$NF_BENCH_SECRET" >"$work/secret"

port_of() {  # waits for "listening on 127.0.0.1:PORT" in a log
  for _ in $(seq 100); do
    if grep -q "listening on 127.0.0.1:" "$1"; then
      grep -o "listening on 127.0.0.1:[0-9]*" "$1" | tail -1 | cut -d: -f2
      return
    fi
    sleep 0.1
  done
  echo "no server came up: $(cat "$1")" >&2
  exit 1
}

"$build/server/ninefleets-server" --listen 127.0.0.1:0 --data "$work/data" \
  --secret-file "$work/secret" --connections-per-address 20000 \
  --limits guests=0,tables=0,signins=0 >"$work/server.log" 2>&1 &
server=$!
pids+=("$server")
port="$(port_of "$work/server.log")"
"$build/bench/server_trivial_http" 0 >"$work/trivial.log" 2>&1 &
trivial_pid=$!
pids+=("$trivial_pid")
trivial="$(port_of "$work/trivial.log")"
"$build/bench/server_trivial_http" 0 0 stack >"$work/stack.log" 2>&1 &
stack_pid=$!
pids+=("$stack_pid")
stack="$(port_of "$work/stack.log")"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# wrk's figures, then the processor time the server PID spent per request.
polls() {  # PID URL
  local before after out
  before="$(cpu_ticks "$1")"
  out="$(wrk -t4 -c200 -d"${seconds}s" --latency -s "$here/bench/server_poll.lua" "$2")"
  after="$(cpu_ticks "$1")"
  echo "$out" | grep -E "Requests/sec|99%|50%|Non-2xx|Socket errors"
  echo "$out" | awk -v ticks="$((after - before))" -v hz="$(getconf CLK_TCK)" \
    '/requests in/ { printf "  server CPU per request: %.1f us\n", ticks * 1e6 / hz / $1 }'
}

NF_POLL_BODY="$("$build/bench/server_load" table "$port" -)"
export NF_POLL_BODY
echo "== $(uptime)"
echo "== gametable.php polls, one running 2-seat table, 200 connections, ${seconds}s"
polls "$server" "http://127.0.0.1:$port/multiv4/multigame/gametable.php?timestamp=1"
echo "== trivial Beast handler, same form, 200 connections, ${seconds}s"
polls "$trivial_pid" "http://127.0.0.1:$trivial/"
echo "== the server's HTTP layer answering \"ok\", same form, 200 connections, ${seconds}s"
polls "$stack_pid" "http://127.0.0.1:$stack/"

"$build/server/ninefleets-server" --listen 127.0.0.1:0 --data "$work/gone" \
  --secret-file "$work/secret" --connections-per-address 20000 --leave-seconds 2 --quiet \
  --limits guests=0,tables=0,signins=0 >"$work/gone.log" 2>&1 &
gone_pid=$!
pids+=("$gone_pid")
gone="$(port_of "$work/gone.log")"
NF_POLL_BODY="$("$build/bench/server_load" table "$gone" -)"
sleep 3  # the second seat never polls: it is gone after 2 s
echo "== gametable.php polls, a 2-seat table whose second seat has gone, 200 connections, ${seconds}s"
polls "$gone_pid" "http://127.0.0.1:$gone/multiv4/multigame/gametable.php?timestamp=1"

# The turns on a server of their own, logging no request, on a fresh database in the build
# directory (or NF_BENCH_DISK): on disk, where /tmp may be a memory file system.
turns_data="$(mktemp -d "${NF_BENCH_DISK:-$build}/turns-data.XXXXXX")"
"$build/server/ninefleets-server" --listen 127.0.0.1:0 --data "$turns_data" \
  --secret-file "$work/secret" --connections-per-address 20000 --quiet \
  --limits guests=0,tables=0,signins=0 >"$work/turns.log" 2>&1 &
turns_pid=$!
pids+=("$turns_pid")
turns_port="$(port_of "$work/turns.log")"
echo "== $(uptime)"
echo "== accepted turns on SQLite, 64 tables at once, ${seconds}s"
before="$(cpu_ticks "$turns_pid")"
turns="$("$build/bench/server_load" turns "$turns_port" 64 "$seconds")"
after="$(cpu_ticks "$turns_pid")"
echo "$turns"
echo "$turns" | awk -v ticks="$((after - before))" -v hz="$(getconf CLK_TCK)" \
  '/accepted turns:/ { printf "  server CPU per turn: %.0f us\n", ticks * 1e6 / hz / $3 }'

echo "== memory with 10,000 idle keep-alive connections"
"$build/bench/server_load" idle "$port" 10000 "$server"

echo "== table polls while 64 connections flood sign-ins, ${seconds}s"
"$build/bench/server_load" flood "$port" 64 "$seconds"
