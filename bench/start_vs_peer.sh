#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the game beside a peer: knavalbattle, a two-player naval battle of the desktop.
# Both run alternately under one Xvfb display of one window's size, the peer inside a D-Bus session
# of its own (it needs one). For every run:
#   - launch to drawn window: from the moment the program is started until the screen shows the
#     finished main menu, seen from outside: several staggered `xwd` loops grab the display's
#     pixels, so that a grab ends every few milliseconds; the menu counts as drawn at the first grab
#     from which on every grab matches the settled picture (taken at the end) in all but a few
#     tiles (an animation may move), so a blank or half-drawn window never counts;
#   - resident memory 3 s after start (and of that, anonymous and file-mapped), threads;
#   - CPU time spent from 3 s to 5 s after start, idle on the main menu;
#   - of ours, also the time to the first frame measured inside the game, and the mapped
#     libraries that take the most memory.
# Medians of the runs and the ratios ours / peer close the report, then the peak resident memory
# of ours over a whole nine-seat match against robots (bench/nine_seat_match.txt, played by the
# scripted runner: without a window, pictures drawn only for its two screenshots).
#
# Usage: bench/start_vs_peer.sh [runs] [game binary]
#   runs         pairs of runs after one warm-up pair (default 5)
#   game binary  default: a Release build in build-release/ of this tree, built when missing
# Environment: NF_BENCH_DISPLAY (default 187), NF_BENCH_POLLERS (parallel xwd loops, default 8),
#   NF_BENCH_ARGS (extra flags for ours, e.g. --software), NF_BENCH_TRACE=1 (every grab's share of
#   tiles still unlike the settled picture).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"
game="${2:-}"
display=":${NF_BENCH_DISPLAY:-187}"
pollers="${NF_BENCH_POLLERS:-8}"
width=540
height=960
peer=/usr/games/knavalbattle

# ---- what the measure needs ----
need=()
[ -x "$peer" ] || need+=(knavalbattle)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xwd >/dev/null || need+=(x11-apps)
command -v dbus-run-session >/dev/null || need+=(dbus)
command -v python3 >/dev/null || need+=(python3)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "start_vs_peer: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
if [ -z "$game" ]; then
  game="$here/build-release/src/app/ninefleets"
  if [ ! -x "$game" ]; then
    echo "start_vs_peer: building the game (Release) in $here/build-release"
    cmake -S "$here" -B "$here/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$here/build-release" -j "$(nproc)" --target ninefleets >/dev/null
fi
game="$(realpath "$game")"

work="$(mktemp -d)"
shots="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
xvfb=""
running=()
cleanup() {
  for p in "${running[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work" "$shots"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 50); do
  xwd -root -silent -out /dev/null 2>/dev/null && break
  sleep 0.1
done

# Both keep their settings in a home of their own for the whole measure (the warm-up run makes
# them), so every measured run starts as the second start of an installed program does.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local"
mkdir -p "$HOME"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER

# The grabbing loops: each writes <end time>.xwd files; started `pollers` at once and staggered.
poll() {  # poll DIR UNTIL
  while :; do
    local now=$EPOCHREALTIME
    [[ "${now/./}" -ge "$2" ]] && return
    xwd -root -silent -out "$1/tmp.$BASHPID" 2>/dev/null || continue
    mv "$1/tmp.$BASHPID" "$1/${EPOCHREALTIME/./}.xwd"
  done
}

# The process whose figures count: ours itself, of the peer the program inside the D-Bus session.
target_pid() {  # target_pid LAUNCHED_PID KIND
  if [ "$2" = ours ]; then
    echo "$1"
    return
  fi
  for _ in $(seq 200); do
    local p
    p="$(pgrep -P "$1" -x knavalbattle || true)"
    if [ -n "$p" ]; then
      echo "$p"
      return
    fi
    sleep 0.01
  done
}

cpu_ticks() {  # user + system clock ticks of a process
  awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

one_run() {  # one_run KIND INDEX  -> appends a line to $work/results
  local kind="$1" index="$2"
  local dir="$shots/$kind.$index"
  mkdir -p "$dir"
  local start=${EPOCHREALTIME/./}
  local until=$((start + 2600000))
  local poll_pids=()
  local i
  for i in $(seq "$pollers"); do
    poll "$dir" "$until" &
    poll_pids+=($!)
    sleep 0.004
  done
  start=${EPOCHREALTIME/./}
  local launched
  if [ "$kind" = ours ]; then
    # shellcheck disable=SC2086
    "$game" --data "$work/data" --window "${width}x${height}" ${NF_BENCH_ARGS:-} \
      >"$work/ours.$index.log" 2>&1 &
    launched=$!
  else
    dbus-run-session -- "$peer" -qwindowgeometry "${width}x${height}+0+0" \
      >"$work/peer.$index.log" 2>&1 &
    launched=$!
  fi
  running+=("$launched")
  local pid
  pid="$(target_pid "$launched" "$kind")"
  for p in "${poll_pids[@]}"; do wait "$p" || true; done
  # The settled picture: grabbed once the menu has had time to finish.
  while [[ "${EPOCHREALTIME/./}" -lt $((start + 2800000)) ]]; do sleep 0.02; done
  xwd -root -silent -out "$dir/settled"
  while [[ "${EPOCHREALTIME/./}" -lt $((start + 3000000)) ]]; do sleep 0.01; done
  local status="" smaps="" threads maps_libs gl
  if [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; then
    status="$(cat "/proc/$pid/status")"
    smaps="$(cat "/proc/$pid/smaps" 2>/dev/null || true)"
    maps_libs="$(awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u | wc -l)"
    gl="$(awk '$6 ~ /(libGL|libEGL|libLLVM|swrast|dri)/ {print $6}' "/proc/$pid/maps" | sort -u |
      xargs -r -n1 basename | tr '\n' ' ')"
  fi
  local cpu0
  cpu0="$(cpu_ticks "${pid:-0}")"
  sleep 2
  local cpu1
  cpu1="$(cpu_ticks "${pid:-0}")"
  # The program first: the peer's D-Bus session then ends by itself, taking its bus along.
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$launched" 2>/dev/null || break
    sleep 0.02
  done
  kill "$launched" 2>/dev/null || true
  wait "$launched" 2>/dev/null || true
  running=()
  sleep 0.3
  local field
  field() { echo "$status" | awk -v k="$1:" '$1 == k {print $2}'; }
  threads="$(field Threads)"
  local drawn
  drawn="$(python3 - "$dir" "$start" <<'PY'
import os, sys
d, start = sys.argv[1], int(sys.argv[2])
def load(path):
    with open(path, 'rb') as f:
        data = f.read()
    hsize = int.from_bytes(data[0:4], 'big')
    w = int.from_bytes(data[16:20], 'big'); h = int.from_bytes(data[20:24], 'big')
    bpl = int.from_bytes(data[48:52], 'big')
    ncolors = int.from_bytes(data[76:80], 'big')
    pix = data[hsize + 12 * ncolors:]
    return w, h, bpl, pix
# Tiles of 30 x 30 pixels, each known by the hashes of its row pieces.
def tiles(path):
    w, h, bpl, pix = load(path)
    bpp = bpl // w
    cols = (w + 29) // 30
    out = []
    for ty in range(0, h, 30):
        for tx in range(cols):
            a = tx * 30 * bpp
            b = min(w, (tx + 1) * 30) * bpp
            out.append(hash(tuple(pix[y * bpl + a:y * bpl + b] for y in range(ty, min(h, ty + 30)))))
    return out
settled = tiles(os.path.join(d, 'settled'))
frames = sorted((int(n[:-4]), n) for n in os.listdir(d) if n.endswith('.xwd'))
drawn = None
gaps = []
prev = None
for t, n in frames:
    cur = tiles(os.path.join(d, n))
    off = sum(1 for a, b in zip(cur, settled) if a != b) / len(settled)
    if os.environ.get('NF_BENCH_TRACE'):
        print(f"  {(t - start) / 1e6:.3f}s {off:.3f}", file=sys.stderr)
    if prev is not None: gaps.append(t - prev)
    prev = t
    if off <= 0.03:
        if drawn is None: drawn = t
    else:
        drawn = None
gaps.sort()
gap = gaps[len(gaps) // 2] / 1000 if gaps else 0
print(f"{(drawn - start) / 1e6:.3f}" if drawn else "nan", len(frames), f"{gap:.1f}")
PY
)"
  rm -rf "$dir"
  local first=""
  if [ "$kind" = ours ]; then
    # The game's log file in its data folder (its last line of this kind is this run's).
    first="$(grep -ho 'first frame drawn after [0-9]*' "$work/data/ninefleets.log" \
      "$work/ours.$index.log" 2>/dev/null | tail -1 | awk '{print $5}' || true)"
  fi
  local top=""
  if [ "$kind" = ours ] && [ -n "$smaps" ]; then
    # The file mappings holding the most resident memory, in KiB.
    top="$(echo "$smaps" | awk '
      /^[0-9a-f]+-[0-9a-f]+ / { file = ($6 ~ /^\//) ? $6 : "" ; next }
      /^Rss:/ { if (file != "") rss[file] += $2 }
      END { for (f in rss) print rss[f], f }' | sort -rn | head -6 |
      awk '{n = split($2, p, "/"); printf "%s=%d ", p[n], $1}')"
  fi
  read -r drawn_s grabs gap <<<"$drawn"
  printf '%s %s drawn=%s grabs=%s gap_ms=%s rss=%s anon=%s file=%s threads=%s libs=%s cpu_ticks=%s first_ms=%s gl=[%s] top=[%s]\n' \
    "$kind" "$index" "$drawn_s" "$grabs" "$gap" "$(field VmRSS)" "$(field RssAnon)" \
    "$(field RssFile)" "$threads" "${maps_libs:-0}" "$((cpu1 - cpu0))" "${first:--}" \
    "${gl:-}" "$top" | tee -a "$work/results"
}

echo "start_vs_peer: $runs alternated pairs on $display (${width}x${height}), $pollers grabbing loops"
echo "  ours: $game ${NF_BENCH_ARGS:-}"
echo "  peer: $peer ($(dpkg-query -W -f='${Version}' knavalbattle 2>/dev/null || echo '?'))"
one_run ours warmup >/dev/null
one_run peer warmup >/dev/null
: >"$work/results"
for i in $(seq "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    one_run ours "$i"
    one_run peer "$i"
  else
    one_run peer "$i"
    one_run ours "$i"
  fi
done

python3 - "$work/results" "$(getconf CLK_TCK)" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    parts = line.split()
    kind = parts[0]
    kv = dict(p.split('=', 1) for p in parts[2:] if '=' in p and not p.startswith(('gl=', 'top=')))
    rows.setdefault(kind, []).append(kv)
tck = int(sys.argv[2])
def med(kind, key, scale=1.0):
    vals = []
    for r in rows.get(kind, []):
        try:
            v = float(r[key])
        except (KeyError, ValueError):
            continue
        if v == v: vals.append(v * scale)
    return statistics.median(vals) if vals else float('nan')
print()
print(f"{'median of runs':28} {'ours':>10} {'peer':>10} {'ratio':>8}")
for label, key, scale, unit in [
    ("launch to drawn window", 'drawn', 1.0, 's'),
    ("resident memory at 3 s", 'rss', 1 / 1024, 'MiB'),
    ("  anonymous", 'anon', 1 / 1024, 'MiB'),
    ("  file-mapped", 'file', 1 / 1024, 'MiB'),
    ("threads", 'threads', 1.0, ''),
    ("mapped libraries", 'libs', 1.0, ''),
    ("CPU idle 3-5 s", 'cpu_ticks', 100.0 / tck / 2, '%'),
]:
    o, p = med('ours', key, scale), med('peer', key, scale)
    ratio = o / p if p and p == p and o == o else float('nan')
    print(f"{label + (' (' + unit + ')' if unit else ''):28} {o:10.3f} {p:10.3f} {ratio:8.2f}")
print(f"{'ours: first frame in-process (ms)':28} {med('ours', 'first_ms'):10.0f}")
PY

mkdir -p "$work/match"
if ! (cd "$work/match" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy /usr/bin/time -f '%M' \
  -o "$work/match.kib" "$game" --headless --script "$here/bench/nine_seat_match.txt" \
  --data "$work/match/data" --seed 3 --lang en >"$work/match.log" 2>&1); then
  echo "ours: the 9-seat match script stopped before the match's end:"
  grep -v '^settings' "$work/match.log" | grep -v 'exited with' | tail -2
fi
awk '/^[0-9]+$/ {printf "ours: peak resident memory over a whole 9-seat match (MiB) %.1f\n", $1 / 1024}' \
  "$work/match.kib"
