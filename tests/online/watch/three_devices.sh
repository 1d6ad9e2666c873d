#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two scripted devices of the game play one online match through the real game server while a
# third device watches it: the server starts on a free local port in a folder of its own, each
# device runs its script on the wall clock's pace with a data folder of its own, and all three
# scripts must run through. The watcher never takes in a table showing a ship afloat.
#   three_devices.sh GAME SERVER MATCH_SCRIPT_DIR WATCH_SCRIPT_DIR
set -u
game=$1 server=$2 scripts=$3 watch=$4
. "$(dirname "${BASH_SOURCE[0]}")/../lib/online_server.sh"
online_server_start "$server" watch 10
online_devices maker joiner watcher
# The seeds fix both fleets; the server draws the first player; the scripts aim at open water.
online_run "$game" maker 5 "$scripts/online_maker.txt" output.txt &
maker=$!
online_run "$game" joiner 6 "$scripts/online_joiner.txt" output.txt &
joiner=$!
online_run "$game" watcher 7 "$watch/watcher.txt" output.txt &
watcher=$!
wait "$maker"
maker_status=$?
wait "$joiner"
joiner_status=$?
wait "$watcher"
watcher_status=$?

if grep -q "watched table refused" "$work/watcher/output.txt"; then
  echo "the watcher was sent a table it may not be shown:"
  grep "watched table refused" "$work/watcher/output.txt"
  watcher_status=1
fi
online_verdict maker joiner watcher
