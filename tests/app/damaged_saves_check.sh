#!/bin/sh
# Damaged save files in the documents folder: after a first run, the progression is cut short and
# the crash-slot record is overwritten with random bytes, while slot 2's progression is a good file.
# The next run still reaches a main menu (the first-run one, or the normal one from the slot's
# other copy), moves both damaged files aside as <name>.corrupt-<date>, and leaves slot 2's file as
# it was.
# Then a fresh folder holding only a progression and a user-data file of "<data>" and 43,000
# unclosed elements (inside the 131,072-byte save limit): the run ends with status 0, logs the
# refusals and keeps the progression aside as saveData.xml.corrupt-<date>. The same progression
# as the account's cloud copy is refused and kept aside as saveData.xml.cloud-corrupt-<date>. A
# cloud copy that cannot be read at all (a FIFO) is not taken for a missing one: it is kept in the
# store as saveData.xml.corrupt-<date> when the next save writes the cloud copy.
# Every run is stepped by a key script: Enter on the title, then Enter on card 1 of the save slots
# (start.keys beside this one).
# Usage: damaged_saves_check.sh GULPER DOCUMENTS_FOLDER
gulper=$1
folder=$2
keys="$(dirname "$0")/start.keys"
rm -rf "$folder" || exit 1
"$gulper" --headless --frames 500 --keys "$keys" --data "$folder" >/dev/null 2>&1 || { echo "the first run failed"; exit 1; }
[ -f "$folder/saveData.xml" ] || { echo "the first run wrote no progression"; exit 1; }
cp "$folder/saveData.xml" "$folder/saveData2.xml" || exit 1
before=$(cksum < "$folder/saveData2.xml")
head -c 40 "$folder/saveData.xml" > "$folder/cut" && mv "$folder/cut" "$folder/saveData.xml" || exit 1
head -c 300 /dev/urandom > "$folder/saveExtra.xml" || exit 1
out=$("$gulper" --headless --frames 1200 --keys "$keys" --verbose --data "$folder" 2>&1) || { echo "the run on damaged files failed"; echo "$out" | tail -20; exit 1; }
echo "$out" | grep -q -x -e MAIN_MENU_TUTORIAL_SCREEN -e MAIN_MENU_SCREEN || { echo "no main menu was reached"; echo "$out" | grep -x '[A-Z_ ]*'; exit 1; }
for name in saveData.xml saveExtra.xml; do
    ls "$folder/$name".corrupt-* >/dev/null 2>&1 || { echo "the damaged $name was not moved aside"; ls "$folder"; exit 1; }
done
[ "$(cksum < "$folder/saveData2.xml")" = "$before" ] || { echo "slot 2's progression was changed"; exit 1; }

deep="$folder-deep"
rm -rf "$deep" "$deep.xml" && mkdir -p "$deep" || exit 1
nested() {
    printf '<data>'
    i=0
    while [ $i -lt 43 ]; do printf '<a><a><a><a><a><a><a><a><a><a>%.0s' $(seq 100); i=$((i + 1)); done
    printf '\000'
}
nested > "$deep.xml" && cp "$deep.xml" "$deep/saveData.xml" && cp "$deep.xml" "$deep/data.xml" || exit 1
[ "$(wc -c < "$deep.xml")" -le 131072 ] || { echo "the nested progression is over the save limit"; exit 1; }
out=$("$gulper" --headless --frames 500 --keys "$keys" --data "$deep" 2>&1) || { echo "the run on a deeply nested progression failed"; echo "$out" | tail -20; exit 1; }
echo "$out" | grep -q 'saveData.xml (local file): the copy nests elements deeper than' || { echo "the nested progression was not refused"; echo "$out" | tail -20; exit 1; }
echo "$out" | grep -q 'data.xml: the user data cannot be parsed' || { echo "the nested user data was not refused"; exit 1; }
aside=$(ls "$deep"/saveData.xml.corrupt-* 2>/dev/null | head -1)
[ -n "$aside" ] && cmp -s "$aside" "$deep.xml" || { echo "the nested progression was not kept aside"; ls "$deep"; exit 1; }
account=$(ls -d "$deep"/cloud/*/ 2>/dev/null | head -1)
[ -n "$account" ] || { echo "no cloud store was made"; ls "$deep"; exit 1; }
cp "$deep.xml" "$account/saveData.xml" || exit 1
out=$("$gulper" --headless --frames 500 --keys "$keys" --data "$deep" 2>&1) || { echo "the run on a deeply nested cloud copy failed"; echo "$out" | tail -20; exit 1; }
echo "$out" | grep -q 'saveData.xml (cloud copy): the copy nests elements deeper than' || { echo "the nested cloud copy was not refused"; echo "$out" | tail -20; exit 1; }
ls "$deep"/saveData.xml.cloud-corrupt-* >/dev/null 2>&1 || { echo "the nested cloud copy was not kept aside"; ls "$deep"; exit 1; }
rm -f "$account/saveData.xml" && mkfifo "$account/saveData.xml" || exit 1
out=$("$gulper" --headless --frames 500 --keys "$keys" --data "$deep" 2>&1) || { echo "the run on an unreadable cloud copy failed"; echo "$out" | tail -20; exit 1; }
echo "$out" | grep -q 'Cannot read the cloud value saveData.xml' || { echo "the unreadable cloud copy was not reported"; echo "$out" | tail -20; exit 1; }
kept=$(ls -d "$account"saveData.xml.corrupt-* 2>/dev/null | head -1)
[ -n "$kept" ] && [ -p "$kept" ] || { echo "the unreadable cloud copy was not kept aside"; ls "$account"; exit 1; }
[ -f "$account/saveData.xml" ] || { echo "no new cloud copy was written"; ls "$account"; exit 1; }
