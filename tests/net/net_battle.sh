#!/bin/sh
# One battle between battle_sim processes on this machine, each a device of its own meeting the
# others over UDP. Usage: net_battle.sh BATTLE_SIM CASE, where CASE is
#   two           a host and a client: both print the same winner
#   four          a host and three clients: all four print the same winner
#   lossy         four over links that lose 10% of the datagrams and add 300 ms: the same winner
#   client-lost   four, one client stops dead during the battle: the three others print the same
#                 winner and the host posts the lost client's departure
#   host-lost     a host and two clients, the host stops dead during the battle: each client plays
#                 on alone to its own end
# Every process has a time limit; the room and the discovery port are this run's own.
set -u
sim=$1
case_name=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
room="net$$"
port=$((20000 + $$ % 30000))
limit=400

start() { # name, options...
    name=$1
    shift
    timeout "$limit" "$sim" 1 --net "$room" --port "$port" "$@" >"$dir/$name" 2>&1 &
    eval "pid_$name=$!"
}
finish() { # name: its exit status
    eval "wait \$pid_$1"
}
winner() { grep '^winner ' "$dir/$1"; }
fail() {
    echo "net battle $case_name: $1"
    for f in "$dir"/*; do
        echo "--- $(basename "$f")"
        tail -n 20 "$f"
    done
    exit 1
}

case "$case_name" in
two)
    start host --host --peers 2
    start c1 --peers 2
    finish host || fail "the host failed (status $?)"
    finish c1 || fail "the client failed (status $?)"
    [ -n "$(winner host)" ] || fail "no winner line"
    [ "$(winner host)" = "$(winner c1)" ] || fail "the winners differ"
    ;;
four)
    start host --host --peers 4
    for c in c1 c2 c3; do start $c --peers 4; done
    for p in host c1 c2 c3; do finish $p || fail "$p failed (status $?)"; done
    [ -n "$(winner host)" ] || fail "no winner line"
    for c in c1 c2 c3; do [ "$(winner host)" = "$(winner $c)" ] || fail "the winner of $c differs"; done
    ;;
lossy)
    start host --host --peers 4 --loss 10 --delay 300
    for c in c1 c2 c3; do start $c --peers 4 --loss 10 --delay 300; done
    for p in host c1 c2 c3; do finish $p || fail "$p failed (status $?)"; done
    [ -n "$(winner host)" ] || fail "no winner line"
    for c in c1 c2 c3; do [ "$(winner host)" = "$(winner $c)" ] || fail "the winner of $c differs"; done
    ;;
client-lost)
    start host --host --peers 4 --speed 2
    start c1 --peers 4 --speed 2
    start c2 --peers 4 --speed 2
    start lost --peers 4 --speed 2 --vanish-at 2000
    for p in host c1 c2 lost; do finish $p || fail "$p failed (status $?)"; done
    [ -z "$(winner lost)" ] || fail "the lost client played to the end"
    [ -n "$(winner host)" ] || fail "no winner line"
    for c in c1 c2; do [ "$(winner host)" = "$(winner $c)" ] || fail "the winner of $c differs"; done
    grep -q '^disconnection of slot [123] posted' "$dir/host" || fail "the host posted no departure"
    ;;
host-lost)
    start host --host --peers 3 --speed 2 --vanish-at 2000
    start c1 --peers 3 --speed 2
    start c2 --peers 3 --speed 2
    for p in host c1 c2; do finish $p || fail "$p failed (status $?)"; done
    for c in c1 c2; do
        grep -q '^the host was lost: played on alone' "$dir/$c" || fail "$c did not play on alone"
        [ -n "$(winner $c)" ] || fail "$c did not reach its own end"
    done
    ;;
*)
    echo "usage: net_battle.sh BATTLE_SIM two|four|lossy|client-lost|host-lost"
    exit 2
    ;;
esac
for f in "$dir"/*; do grep -h 'udp sent' "$f"; done
exit 0
