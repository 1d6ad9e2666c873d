#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two scripted devices of the game play one online match through the real game server: the
# server starts on a free local port in a folder of its own, each device runs its script on the
# wall clock's pace with a data folder of its own, and both scripts must run through.
#   two_devices.sh GAME SERVER SCRIPT_DIR
set -u
game=$1 server=$2 scripts=$3
. "$(dirname "${BASH_SOURCE[0]}")/../lib/online_server.sh"
online_server_start "$server" online 10
online_devices maker joiner
# The seeds fix both fleets; the server draws the first player; the scripts aim at open water.
online_run "$game" maker 5 "$scripts/online_maker.txt" output.txt &
maker=$!
online_run "$game" joiner 6 "$scripts/online_joiner.txt" output.txt &
joiner=$!
wait "$maker"
maker_status=$?
wait "$joiner"
joiner_status=$?

online_verdict maker joiner
