#!/bin/sh
# A run on a fresh documents folder passes the save-slot screen and ends normally: the progression
# and the crash-slot record are XML documents with the root "data" followed by exactly one zero
# byte, and the crash-slot record holds slot 0 after the normal exit.
# Usage: save_files_check.sh GULPER DOCUMENTS_FOLDER
gulper=$1
folder=$2
rm -rf "$folder" || exit 1
"$gulper" --headless --frames 400 --data "$folder" >/dev/null 2>&1 || { echo "the run failed"; exit 1; }
for name in saveData.xml saveExtra.xml; do
    file="$folder/$name"
    [ -f "$file" ] || { echo "$name was not written"; exit 1; }
    [ "$(head -c 5 "$file")" = "<data" ] || { echo "$name does not begin with the root \"data\""; exit 1; }
    [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" = "00" ] || { echo "$name does not end with a zero byte"; exit 1; }
    [ "$(tr -cd '\000' < "$file" | wc -c)" -eq 1 ] || { echo "$name holds more than one zero byte"; exit 1; }
done
grep -q 'm_lastSaveSlotUsedBeforeACrash="0"' "$folder/saveExtra.xml" || { echo "saveExtra.xml does not hold slot 0"; exit 1; }
