#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A device killed mid-match returns to it. Two scripted devices meet at a table of the real game
# server; once play has begun the maker's game is killed (kill -9: no close, no sign-off) and
# started again on the same data folder. The new run signs in by itself, is offered the match
# still running, returns to its seat and sinks the other fleet; both devices must see the match
# end and name the returned player its winner, and the server must have kept his seat.
#   rejoin_after_kill.sh GAME SERVER SCRIPT_DIR   (KEEP=1 keeps the work folder)
set -u
game=$1 server=$2 scripts=$3
if ! command -v sqlite3 >/dev/null; then
  echo "the sqlite3 program is missing (scripts/setup installs it)"
  exit 1
fi
. "$(dirname "${BASH_SOURCE[0]}")/../lib/online_server.sh"
maker="" joiner=""
online_stop_also="maker joiner"
# A seat is given up after 60 s without polls: well past what the restart may take on a loaded
# machine (its question alone is waited for up to 30 s), as the server writes down a seat's polls
# only every few seconds.
online_server_start "$server" rejoin 60
db="$work/server/ninefleets.sqlite"
# One value of the first table's stored state.
table() {
  sqlite3 -readonly "$db" "SELECT json_extract(state, '$1') FROM games ORDER BY id LIMIT 1" \
    2>/dev/null
}

online_devices maker joiner
online_run "$game" maker 5 "$scripts/maker_before.txt" first.txt &
maker=$!
online_run "$game" joiner 6 "$scripts/joiner.txt" output.txt &
joiner=$!

fail() {
  echo "$1"
  for f in maker/first.txt maker/output.txt joiner/output.txt; do
    [ -f "$work/$f" ] && { echo "--- $f:"; tail -n 15 "$work/$f"; }
  done
  echo "--- the server's log:"
  tail -n 30 "$work/server.txt"
  exit 1
}

# Play has begun (the countdown's end was taken), and the devices have polled that table.
for _ in $(seq 600); do
  turn=$(table '$.gameTurn.gameturnindex')
  [ -n "$turn" ] && [ "$turn" -ge 2 ] && break
  kill -0 "$maker" 2>/dev/null || fail "the maker's first run ended before play began"
  sleep 0.2
done
[ -n "$turn" ] && [ "$turn" -ge 2 ] || fail "play did not begin"
sleep 2.5
kill -9 "$maker"
wait "$maker" 2>/dev/null
maker=""

# The second run returns and fires at every deck of the other seat's fleet: hits keep the turn.
decks=$(sqlite3 -readonly "$db" "SELECT json_extract(d.value, '$.index') FROM games g,
  json_each(g.state, '$.dataField[1].shipslist') s, json_each(s.value, '$.decks') d
  ORDER BY g.id LIMIT 20")
[ "$(echo "$decks" | wc -w)" = 20 ] || fail "the joiner's fleet was not found: $decks"
{
  echo "# The maker's second run, after its first was killed mid-match."
  echo "wait-until AskPanel/imageBG/list/viewport/content/button_answer_0 \"Return to the battle\" 30"
  echo "tap content/button_answer_0"
  echo "wait-until GUIPointTimer/text_turn \"Your turn\" 60"
  for cell in $decks; do
    echo "wait 1.2"
    echo "tap GUIField_1/PlaceLayerField/GuiCell_$cell"
  done
  echo "wait-until ResultScoreText \"You won!\" 30"
} >"$work/maker_after.txt"
online_run "$game" maker 5 "$work/maker_after.txt" output.txt &
maker=$!
wait "$maker"
maker_status=$?
maker=""
wait "$joiner"
joiner_status=$?
joiner=""
[ "$maker_status" = 0 ] || fail "the maker's second run failed (exit $maker_status)"
[ "$joiner_status" = 0 ] || fail "the joiner's script failed (exit $joiner_status)"

# Both devices saw the end and name the same winner: the returned player, whose seat the server
# kept, while the other fleet is sunk.
[ "$(table '$.gameTurn.gameFinishStatus.finishgame')" = 1 ] || fail "the match did not end won"
[ "$(table '$.players.playerslist[0].netdatalogin.status')" = 1 ] ||
  fail "the returned seat was given up"
[ "$(table '$.players.playerslist[1].datagamescore.resultat')" = 5 ] ||
  fail "the other fleet is not sunk"
winner() { sed -n 's/.* выиграл игрок \(.*\)$/\1/p' "$work/$1/ninefleets.log" | tail -n 1; }
name=$(table '$.players.playerslist[0].dataplayer.playername')
[ -n "$name" ] && [ "$(winner maker)" = "$name" ] && [ "$(winner joiner)" = "$name" ] ||
  fail "the devices do not agree that $name won: '$(winner maker)', '$(winner joiner)'"
exit 0
