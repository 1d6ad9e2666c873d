# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the online shell tests: one game server of this run only, on a free local port in a
# work folder of its own, and scripted devices that play against it.
#   online_server_start SERVER NAME LEAVE_SECONDS   sets work (the folder), server_pid and port
#   online_devices DEVICE...                         a data folder with settings.json for each
#   online_run GAME DEVICE SEED SCRIPT OUTPUT        runs one device's script in its folder
#   online_verdict DEVICE...                         reports each DEVICE_status; returns 0 if all 0
# When the test exits the processes whose ids stand in the variables named in online_stop_also
# are stopped, then the server; the work folder is removed unless KEEP is set.

online_stop_also=""
server_pid=""
work=""

online_finish() {
  local var pid
  for var in $online_stop_also server_pid; do
    pid=${!var:-}
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  [ -z "$work" ] || [ -n "${KEEP:-}" ] || rm -rf "$work"
}

online_server_start() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/ninefleets-$2.XXXXXX")
  trap online_finish EXIT
  # A request secret of this run only.
  (umask 077 && head -c 27 /dev/urandom | base64 >"$work/secret.txt")
  "$1" --listen 127.0.0.1:0 --data "$work/server" --secret-file "$work/secret.txt" \
    --gamename ninefleets --scorename ninefleets_scores --min-version 0 \
    --leave-seconds "$3" --chat-seconds 3 >"$work/server.txt" 2>&1 </dev/null &
  server_pid=$!
  # The server was asked for any free port; it names the one it got in its log.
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
}

online_devices() {
  local device
  for device in "$@"; do
    mkdir -p "$work/$device"
    printf '{"host": "http://127.0.0.1:%s/", "secretfile": "../secret.txt", "gamename": "ninefleets", "scorename": "ninefleets_scores"}\n' \
      "$port" >"$work/$device/settings.json"
  done
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
}

# Started in the background, the process that runs this is the game itself, so that kill
# reaches it.
online_run() {
  cd "$work/$2" && exec "$1" --headless --real-time --seed "$3" --lang en --data . \
    --script "$4" >"$5" 2>&1
}

online_verdict() {
  local device var status=0
  for device in "$@"; do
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
  return "$status"
}
