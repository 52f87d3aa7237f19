#!/bin/sh
# The road of a headless run on a fresh documents folder of its own, played by a key script (the
# shipped scripts/road.keys): start-up, the first lesson (left alone until its time runs out, its
# result, the lesson again, left with Escape and Enter), the main menu, a quick-play battle to its
# end and back to the main menu. Once the main menu is back after the battle the run is asked to
# end (as a signal asks: through the termination sequence); otherwise the frame limit ends it.
# The run exits with status 0, its verbose trace of state changes follows the road, and its log
# names no missing content (a missing file, a drawable not found, a file that could not be read).
# Usage: headless_road_check.sh GULPER KEY_SCRIPT
gulper=$1
keys=$2
folder=$(mktemp -d "${TMPDIR:-/tmp}/gulper-road.XXXXXX") || exit 1
log="$folder.log"
trap 'rm -rf "$folder" "$log" "$folder.pid" "$folder.status"' EXIT

# The road so far, one word a step: the state names of the trace, and END<kind> for an end of game.
road() {
    sed -n -e 's/^\[game\] end of game: kind \([0-9]*\),.*/END\1/p' -e t -e '/^[A-Z][A-Z0-9_ ]*$/p' "$log" | tr ' \n' '_ '
}
lesson="TITLE_SCREEN SAVESLOTS_SCREEN MAIN_MENU_TUTORIAL_SCREEN LEVEL_LOADING GAME_RESOURCES_LOADING WAITING_ALLPLAYERSREADY"
lesson="$lesson INITIALIZING_LEVEL LEARN_START_POPUP PLAYING_SOLO END1 END2 LEAVING_GAME MAIN_MENU_SCREEN"
battle="GAME_SETUP_COUCH LEVEL_LOADING GAME_RESOURCES_LOADING WAITING_ALLPLAYERSREADY INITIALIZING_LEVEL READING_RULES"
battle="$battle AFTER_READING_RULES PLAYING_SOLO"
back="LEAVING_GAME MAIN_MENU_SCREEN"
# A battle ends with a winner (0) or with nobody left (1).
wanted() {
    case "$(road)" in
    "$lesson $battle END0 $back "* | "$lesson $battle END1 $back "*) return 0 ;;
    *) return 1 ;;
    esac
}

# The run in the background; its exit status lands in a file when it ends.
(
    "$gulper" --headless --keys "$keys" --frames 10800 --verbose --data "$folder" >"$log" 2>&1 &
    echo $! >"$folder.pid"
    wait $!
    echo $? >"$folder.status"
) &
while [ ! -f "$folder.status" ]; do
    if [ -s "$folder.pid" ] && wanted; then
        kill -TERM "$(cat "$folder.pid")" 2>/dev/null
        wait
        break
    fi
    sleep 1
done
wait
status=$(cat "$folder.status")

fail() {
    echo "$1"
    echo "the road: $(road)"
    tail -n 40 "$log"
    exit 1
}
[ "$status" -eq 0 ] || fail "the run ended with status $status"
wanted || fail "the run did not follow the road"
# Content the game asked for and did not find.
lacking=$(grep -i -e missing -e "no drawable is named" -e "could not be read" "$log" || true)
[ -z "$lacking" ] || fail "the log names missing content:
$lacking"
grep -q "^\[app\] frame [0-9]*: press Escape$" "$log" || fail "the key script's Escape is not in the trace"
exit 0
