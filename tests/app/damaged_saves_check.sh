#!/bin/sh
# Damaged save files in the documents folder: after a first run, the progression is cut short and
# the crash-slot record is overwritten with random bytes, while slot 2's progression is a good file.
# The next run still reaches a main menu (the first-run one, or the normal one from the slot's
# other copy), moves both damaged files aside as <name>.corrupt-<date>, and leaves slot 2's file as
# it was.
# Usage: damaged_saves_check.sh GULPER DOCUMENTS_FOLDER
gulper=$1
folder=$2
rm -rf "$folder" || exit 1
"$gulper" --headless --frames 300 --data "$folder" >/dev/null 2>&1 || { echo "the first run failed"; exit 1; }
[ -f "$folder/saveData.xml" ] || { echo "the first run wrote no progression"; exit 1; }
cp "$folder/saveData.xml" "$folder/saveData2.xml" || exit 1
before=$(cksum < "$folder/saveData2.xml")
head -c 40 "$folder/saveData.xml" > "$folder/cut" && mv "$folder/cut" "$folder/saveData.xml" || exit 1
head -c 300 /dev/urandom > "$folder/saveExtra.xml" || exit 1
out=$("$gulper" --headless --frames 1200 --verbose --data "$folder" 2>&1) || { echo "the run on damaged files failed"; echo "$out" | tail -20; exit 1; }
echo "$out" | grep -q -x -e MAIN_MENU_TUTORIAL_SCREEN -e MAIN_MENU_SCREEN || { echo "no main menu was reached"; echo "$out" | grep -x '[A-Z_ ]*'; exit 1; }
for name in saveData.xml saveExtra.xml; do
    ls "$folder/$name".corrupt-* >/dev/null 2>&1 || { echo "the damaged $name was not moved aside"; ls "$folder"; exit 1; }
done
[ "$(cksum < "$folder/saveData2.xml")" = "$before" ] || { echo "slot 2's progression was changed"; exit 1; }
