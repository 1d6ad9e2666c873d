#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two scripted devices of the game play one online match through the real game server while a
# third device watches it: the server starts on a free local port in a folder of its own, each
# device runs its script on the wall clock's pace with a data folder of its own, and all three
# scripts must run through. The watcher never takes in a table showing a ship afloat.
#   three_devices.sh GAME SERVER MATCH_SCRIPT_DIR WATCH_SCRIPT_DIR
set -u
game=$1 server=$2 scripts=$3 watch=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/ninefleets-watch.XXXXXX")
server_pid=""
finish() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# A request secret of this run only.
(umask 077 && head -c 27 /dev/urandom | base64 > "$work/secret.txt")
"$server" --listen 127.0.0.1:0 --data "$work/server" --secret-file "$work/secret.txt" \
  --gamename ninefleets --scorename ninefleets_scores --min-version 0 \
  --leave-seconds 10 --chat-seconds 3 >"$work/server.txt" 2>&1 </dev/null &
server_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/server.txt" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the game server did not start:"
  cat "$work/server.txt"
  exit 1
fi

for device in maker joiner watcher; do
  mkdir -p "$work/$device"
  printf '{"host": "http://127.0.0.1:%s/", "secretfile": "../secret.txt", "gamename": "ninefleets", "scorename": "ninefleets_scores"}\n' \
    "$port" >"$work/$device/settings.json"
done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The seeds fix both fleets; the server draws the first player; the scripts aim at open water.
(cd "$work/maker" && exec "$game" --headless --real-time --seed 5 --lang en --data . \
  --script "$scripts/online_maker.txt" >output.txt 2>&1) &
maker=$!
(cd "$work/joiner" && exec "$game" --headless --real-time --seed 6 --lang en --data . \
  --script "$scripts/online_joiner.txt" >output.txt 2>&1) &
joiner=$!
(cd "$work/watcher" && exec "$game" --headless --real-time --seed 7 --lang en --data . \
  --script "$watch/watcher.txt" >output.txt 2>&1) &
watcher=$!
wait "$maker"
maker_status=$?
wait "$joiner"
joiner_status=$?
wait "$watcher"
watcher_status=$?

status=0
if grep -q "watched table refused" "$work/watcher/output.txt"; then
  echo "the watcher was sent a table it may not be shown:"
  grep "watched table refused" "$work/watcher/output.txt"
  watcher_status=1
fi
for device in maker joiner watcher; do
  var=${device}_status
  if [ "${!var}" != 0 ]; then
    status=1
    echo "the $device's script failed (exit ${!var}); its last lines:"
    tail -n 15 "$work/$device/output.txt"
  fi
done
if [ "$status" != 0 ]; then
  echo "the server's log:"
  tail -n 30 "$work/server.txt"
fi
exit "$status"
