#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cluster trial (scripts/cluster) under simulated players (cluster_load): the same load on 1,
# 2 and 3 server processes behind haproxy over TLS, then 3 processes with one of them killed by
# SIGKILL half-way. Each server process is pinned to cores of its own, and so are PostgreSQL,
# haproxy and the players, so that the processes do not share their cores with the rest.
# The trial's folder (with the database) is made in /dev/shm where there is one, so that the
# figures are the processes' and not those of a disk shared with other work; commits still wait
# for their flush as on a disk. Every run starts on a database of its own (also in a folder given
# by NF_CLUSTER_DIR).
# Usage: bench/cluster_load.sh [build dir] [seconds] [repeats]   (a Release build gives the real
# figures). The players and the cores are set from the environment:
#   NF_LOAD_THREADS (256) threads of players, NF_LOAD_MATCHES (1) matches a thread, two seats each;
#   NF_LOAD_INTERVAL_MS (0) the time between a seat's polls: 0 polls again as soon as answered,
#     which measures what the cluster can serve; 1000 is a player's pace, used for the kill
#     (NF_KILL_THREADS (256) and NF_KILL_MATCHES (3) matches a thread then);
#   NF_NODE_CPUS ("0 1 2") the cores of each server process, NF_PG_CPUS (3-7),
#   NF_PROXY_CPUS (8-10) and NF_LOAD_CPUS (11-14), shared out by what each part takes per
#     request (about 230 us of PostgreSQL, 90 us of haproxy and 190 us of players to the
#     servers' 250 us), so that none of them is near its cores' end at three processes;
#   NF_SIZES ("1 2 3") the numbers of processes measured (" " none, as for turns alone),
#   NF_KILL_RUN (1) 0 leaves out the kill,
#   NF_WARMUP (2) the first seconds, of sign-ins and new tables, left out of the figures;
#   NF_TURN_RUN (0) 1 adds to each repeat a run of turns alone (server_load turns, NF_TURN_TABLES
#     (64) tables at once) on one process, straight to its port, which prints the servers' and
#     PostgreSQL's processor time per accepted turn.
# The sizes are measured in turn, 1 2 3 1 2 3 ..., so that a change in the machine's other load
# falls on all of them alike; with more than one repeat, the end gives the median over the repeats
# of each ratio beside every repeat's own, and each size's median rates and processor times.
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
export NF_CLUSTER_PG_CPUS="${NF_PG_CPUS:-3-7}"
export NF_CLUSTER_PROXY_CPUS="${NF_PROXY_CPUS:-8-10}"
load_cpus="${NF_LOAD_CPUS:-11-14}"
https="${NF_CLUSTER_HTTPS:-8443}"
first="${NF_CLUSTER_PORT:-9001}"
trap '"$here/scripts/cluster" stop >/dev/null 2>&1 || true; [ -z "${work:-}" ] || rm -rf "$work"' EXIT

# Processor time of processes and all their threads, in clock ticks (user + system).
ticks() {
  # shellcheck disable=SC2046
  cat $(printf '/proc/%s/stat ' "$@") 2>/dev/null | sed 's/.*) //' |
    awk '{s += $12 + $13} END {print s + 0}'
}
# The busy and all clock ticks of the cores of a taskset list ("0-1,4"), from /proc/stat.
cores() {  # LIST
  awk -v list="$1" '
    BEGIN { n = split(list, parts, ","); for (i = 1; i <= n; ++i) {
        if (parts[i] == "") continue
        if (split(parts[i], r, "-") == 2) { for (c = r[1]; c <= r[2]; ++c) want["cpu" c] = 1 }
        else want["cpu" parts[i]] = 1 } }
    $1 in want { busy += $2 + $3 + $4 + $7 + $8 + $9; all += $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9
    }
    END { print busy + 0, all + 0 }' /proc/stat
}
# Each part of the trial with its cores: the server processes, every PostgreSQL process,
# haproxy, the players.
parts() {  # PLAYERS_PID N
  local postmaster servers
  postmaster="$(head -1 "$NF_CLUSTER_DIR/pg/data/postmaster.pid")"
  servers="$(echo "$NF_CLUSTER_CPUS" | tr ' ' '\n' | head -"$2" | paste -sd,)"
  echo "servers ${servers:-none} $(cat "$NF_CLUSTER_DIR"/node*.pid | tr '\n' ' ')"
  echo "postgres ${NF_CLUSTER_PG_CPUS:-none} $postmaster $(pgrep -P "$postmaster" | tr '\n' ' ')"
  echo "haproxy ${NF_CLUSTER_PROXY_CPUS:-none} $(cat "$NF_CLUSTER_DIR/haproxy.pid")"
  echo "players $load_cpus $1"
}
sample() {  # PLAYERS_PID N: one line a part, "name ticks busy-ticks all-ticks" of it and its cores
  local name list pids
  echo "time $(date +%s%N) 0 0"
  parts "$1" "$2" | while read -r name list pids; do
    # shellcheck disable=SC2086
    echo "$name $(ticks $pids) $(cores "$list")"
  done
}

# Runs the players and prints, besides their figures, the processor time each part of the trial
# took per request (polls, turns and chat lines together) over the middle of the run, in
# microseconds (us), with the cores it kept busy; a processor time that rises per request with more
# processes is a shared part that does not scale. Then how busy each part's cores were, and how
# much of that was the part's own: the rest is other work of this machine on those cores.
players() {  # N THREADS MATCHES INTERVAL SECONDS [more cluster_load flags]
  local n="$1" threads="$2" matches="$3" interval="$4" secs="$5"
  shift 5
  local direct out="$NF_CLUSTER_DIR/players.out" from to pid status=0
  direct="$(seq -s, "$first" $((first + n - 1)))"
  # The first seconds hold the players' sign-ins and new tables: left out of the rates and of
  # the processor times, as are the last second and the final reading.
  local warmup=$((secs > 4 ? ${NF_WARMUP:-2} : 0))
  taskset -c "$load_cpus" "$build/bench/cluster_load" --url "https://localhost:$https" \
    --ca "$NF_CLUSTER_DIR/tls/cert.pem" --secret "$NF_CLUSTER_DIR/secret" --threads "$threads" \
    --matches "$matches" --interval-ms "$interval" --seconds "$secs" --direct "$direct" \
    --warmup "$warmup" "$@" >"$out" &
  pid=$!
  if [[ " $* " == *" --kill-pid "* ]]; then  # a process that goes takes its figures with it
    wait "$pid" || status=$?
    cat "$out"
    return "$status"
  fi
  local window=$((secs > 4 ? secs - 3 : 1))
  sleep "$((warmup > 0 ? warmup : 1))"
  from="$(sample "$pid" "$n")"
  sleep "$window"
  to="$(sample "$pid" "$n")"
  wait "$pid" || status=$?
  cat "$out"
  local rate
  rate="$(grep -o '[a-z]* [0-9]*/s' "$out" | awk '{s += $2} END {print s + 0}')"
  paste -d' ' <(echo "$from") <(echo "$to") | awk -v rate="$rate" -v hz="$(getconf CLK_TCK)" '
    $1 == "time" { secs = ($6 - $2) / 1e9; next }
    { cores = ($6 - $2) / hz / secs
      line = line sprintf("%s %.0f us (%.2f cores)%s", $1, rate > 0 ? cores * 1e6 / rate : 0,
        cores, NR < 5 ? ", " : "")
      if ($8 > $4) { own = own sprintf("%s %.0f%%/%.0f%%%s", $1, ($7 - $3) * 100 / ($8 - $4),
          ($6 - $2) * 100 / ($8 - $4), NR < 5 ? ", " : "")
        other = (($7 - $3) - ($6 - $2)) * 100 / ($8 - $4)
        if (other > 10) crowded = crowded sprintf("%s%s %.0f%%", crowded == "" ? "" : ", ", $1,
          other) } }
    END { printf "cpu per request (%d requests/s): %s\n", rate, line
      if (own != "") printf "cores busy/with the part: %s\n", own
      # Work of other programs on the cores of a part slows that part and swells its processor
      # time per request: such a run measures the machine as much as the trial.
      if (crowded != "")
        printf "other work on the cores: %s; these figures are not the trial alone\n", crowded }'
  return "$status"
}

# Turns alone on one process, from players that fire only at cells they do not know: the
# processor time of the server and of PostgreSQL over the whole run, per accepted turn.
turns_alone() {  # SECONDS
  local out="$NF_CLUSTER_DIR/turns.out" tables="${NF_TURN_TABLES:-64}" before after status=0
  local postmaster
  postmaster="$(head -1 "$NF_CLUSTER_DIR/pg/data/postmaster.pid")"
  # PostgreSQL's processes as they are now: one for each connection of the server, besides its own.
  local -a server=("$(cat "$NF_CLUSTER_DIR/node1.pid")") pg
  read -r -a pg <<<"$postmaster $(pgrep -P "$postmaster" | tr '\n' ' ')"
  before="$(ticks "${server[@]}") $(ticks "${pg[@]}")"
  NF_BENCH_SECRET="$(cat "$NF_CLUSTER_DIR/secret")" taskset -c "$load_cpus" \
    "$build/bench/server_load" turns "$first" "$tables" "$1" >"$out" || status=1
  after="$(ticks "${server[@]}") $(ticks "${pg[@]}")"
  cat "$out"
  echo "$before $after" | awk -v hz="$(getconf CLK_TCK)" -v turns="$(awk '/accepted turns:/ {
      print $3 }' "$out")" 'turns > 0 {
      printf "cpu per turn (%d turns): servers %.0f us, postgres %.0f us\n", turns,
        ($3 - $1) * 1e6 / hz / turns, ($4 - $2) * 1e6 / hz / turns }'
  return "$status"
}

# Each run starts on a new database, so that no run finds the tables and replay records the runs
# before it left: the database grew from run to run, and the runs measured first met the smallest.
start() {  # N
  rm -rf "$NF_CLUSTER_DIR/pg" "$NF_CLUSTER_DIR"/node[0-9]*
  "$here/scripts/cluster" start "$1" >/dev/null
}

# One line a run of the figures the end compares: "REPEAT N polls turns taken" and the processor
# time per request of the servers, PostgreSQL, haproxy and the players (us).
mkdir -p "$NF_CLUSTER_DIR"
figures="$NF_CLUSTER_DIR/figures"
: >"$figures"
status=0
for r in $(seq "$repeats"); do
  ratios=""
  for n in ${NF_SIZES:-1 2 3}; do
    start "$n"
    echo "== run $r: $n process(es) behind haproxy, ${seconds}s; $(uptime | sed 's/.*load/load/')"
    players "$n" "${NF_LOAD_THREADS:-256}" "${NF_LOAD_MATCHES:-1}" "${NF_LOAD_INTERVAL_MS:-0}" \
      "$seconds" | tee "$NF_CLUSTER_DIR/run$n.out" || status=1
    "$here/scripts/cluster" stop >/dev/null
    cp "$NF_CLUSTER_DIR/run$n.out" "$NF_CLUSTER_DIR/run$r-$n.out"
    # Polls, turns and turns taken of N processes over those of one.
    rates="$(grep -o '^polls [0-9]*/s\|turns [0-9]*/s\|([0-9]*/s taken' "$NF_CLUSTER_DIR/run$n.out" |
      tr -dc '0-9 \n' | tr '\n' ' ')"
    cpu="$(grep '^cpu per request' "$NF_CLUSTER_DIR/run$n.out" |
      grep -o '\(servers\|postgres\|haproxy\|players\) [0-9]* us' | awk '{printf "%s ", $2}')"
    echo "$r $n $rates $cpu" >>"$figures"
    [ "$n" != 1 ] || one="$rates"
    if [ "$n" != 1 ] && [ -n "${one:-}" ]; then
      ratios+="$(echo "$one $rates" | awk -v n="$n" '$1 > 0 && $2 > 0 && $3 > 0 {
        printf "; %d processes %.2f x the polls, %.2f x the turns (%.2f x those taken)", n,
          $4 / $1, $5 / $2, $6 / $3 }')"
    fi
  done
  [ -z "$ratios" ] || echo "== run $r: of one process${ratios}"
  if [ "${NF_TURN_RUN:-0}" != 0 ]; then
    start 1
    echo "== run $r: turns alone, 1 process, ${NF_TURN_TABLES:-64} tables, ${seconds}s;" \
      "$(uptime | sed 's/.*load/load/')"
    turns_alone "$seconds" | tee "$NF_CLUSTER_DIR/turns$r.out" || status=1
    "$here/scripts/cluster" stop >/dev/null
  fi
  [ "${NF_KILL_RUN:-1}" != 0 ] || continue
  start 3
  echo "== run $r: 3 processes, players at one poll a second, node1 killed at $((seconds / 2))s;" \
    "$(uptime | sed 's/.*load/load/')"
  players 3 "${NF_KILL_THREADS:-256}" "${NF_KILL_MATCHES:-3}" 1000 "$seconds" \
    --kill-pid "$(cat "$NF_CLUSTER_DIR/node1.pid")" --kill-at $((seconds / 2)) || status=1
  "$here/scripts/cluster" stop >/dev/null
done

# The medians over the repeats: of each size's rates and processor times, and of each repeat's
# ratio of N processes to one, with every repeat's ratio beside it.
if [ "$repeats" -gt 1 ]; then
  awk -v repeats="$repeats" '
    function median(list,   n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) {
        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n == 0 ? 0 : n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    NF >= 5 { size[$2] = 1; for (f = 3; f <= NF; ++f) col[$2, f] = col[$2, f] " " $f
      rate[$1, $2, 3] = $3; rate[$1, $2, 4] = $4; rate[$1, $2, 5] = $5 }
    END {
      for (n = 1; n <= 64; ++n) {
        if (!(n in size)) continue
        line = sprintf("== median of %d runs: %d process(es): polls %.0f/s, turns %.0f/s (%.0f/s " \
          "taken)", repeats, n, median(col[n, 3]), median(col[n, 4]), median(col[n, 5]))
        if (col[n, 9] != "") line = line sprintf("; cpu per request: servers %.0f us, postgres " \
          "%.0f us, haproxy %.0f us, players %.0f us", median(col[n, 6]), median(col[n, 7]),
          median(col[n, 8]), median(col[n, 9]))
        print line
      }
      ratios = ""
      for (n = 2; n <= 64; ++n) {
        if (!(n in size) || !(1 in size)) continue
        for (f = 3; f <= 5; ++f) {
          each[f] = ""
          for (r = 1; r <= repeats; ++r)
            if (rate[r, 1, f] > 0 && rate[r, n, f] != "")
              each[f] = each[f] sprintf(" %.2f", rate[r, n, f] / rate[r, 1, f])
        }
        ratios = ratios sprintf("; %d processes %.2f x the polls (runs%s), %.2f x the turns " \
          "(runs%s), %.2f x those taken (runs%s)", n, median(each[3]), each[3], median(each[4]),
          each[4], median(each[5]), each[5])
      }
      if (ratios != "") printf "== median of %d runs: of one process%s\n", repeats, ratios
    }' "$figures"
  if [ "${NF_TURN_RUN:-0}" != 0 ]; then
    cat "$NF_CLUSTER_DIR"/turns[0-9]*.out | awk -v repeats="$repeats" '
      function median(list,   n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) {
          t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n == 0 ? 0 : n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      }
      /^accepted turns:/ && match($0, /= [0-9]+ turns/) {
        rate = rate " " substr($0, RSTART + 2, RLENGTH - 8) }
      /^cpu per turn/ { servers = servers " " $7; postgres = postgres " " $10 }
      END { printf "== median of %d runs: turns alone %.0f/s; cpu per turn: servers %.0f us " \
        "(runs%s), postgres %.0f us (runs%s)\n", repeats, median(rate), median(servers), servers,
        median(postgres), postgres }'
  fi
fi
exit "$status"
