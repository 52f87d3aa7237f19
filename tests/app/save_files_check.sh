#!/bin/sh
# A run on a fresh documents folder passes the save-slot screen (card 1) and ends normally: the progression,
# the crash-slot record and the leagues are XML documents with the root "data" followed by exactly
# one zero byte, and the crash-slot record holds slot 0 after the normal exit. A second run reads
# the leagues back: a victory put in the local file between the runs stays as it is there and
# reaches the cloud copy. The weekly gift's record is read back as it was written.
# Usage: save_files_check.sh GULPER DOCUMENTS_FOLDER
gulper=$1
folder=$2
rm -rf "$folder" || exit 1
# A key script steps the frames (every run reaches the same screen however busy the machine):
# Enter on the title, then Enter on card 1 of the save slots (start.keys beside this one).
keys="$(dirname "$0")/start.keys"
"$gulper" --headless --frames 600 --keys "$keys" --data "$folder" >/dev/null 2>&1 || { echo "the run failed"; exit 1; }
for name in saveData.xml saveExtra.xml LeagueMgr.xml SkinMgr.xml; do
    file="$folder/$name"
    [ -f "$file" ] || { echo "$name was not written"; exit 1; }
    [ "$(head -c 5 "$file")" = "<data" ] || { echo "$name does not begin with the root \"data\""; exit 1; }
    [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" = "00" ] || { echo "$name does not end with a zero byte"; exit 1; }
    [ "$(tr -cd '\000' < "$file" | wc -c)" -eq 1 ] || { echo "$name holds more than one zero byte"; exit 1; }
done
grep -q 'm_lastSaveSlotUsedBeforeACrash="0"' "$folder/saveExtra.xml" || { echo "saveExtra.xml does not hold slot 0"; exit 1; }
leagues="$folder/LeagueMgr.xml"
cloud=$(ls "$folder"/cloud/*/LeagueMgr.xml 2>/dev/null | head -n 1)
[ -n "$cloud" ] || { echo "LeagueMgr.xml has no cloud copy"; exit 1; }
sed '0,/m_totalVictories="0"/s//m_totalVictories="1"/' "$leagues" > "$leagues.edited" || exit 1
grep -q 'm_totalVictories="1"' "$leagues.edited" || { echo "LeagueMgr.xml holds no running league"; exit 1; }
mv "$leagues.edited" "$leagues" && cp "$leagues" "$folder/LeagueMgr.before" || exit 1
ls "$folder"/cloud/*/SkinMgr.xml >/dev/null 2>&1 || { echo "SkinMgr.xml has no cloud copy"; exit 1; }
cp "$folder/SkinMgr.xml" "$folder/SkinMgr.before" || exit 1
"$gulper" --headless --frames 600 --keys "$keys" --data "$folder" >/dev/null 2>&1 || { echo "the second run failed"; exit 1; }
cmp -s "$leagues" "$folder/LeagueMgr.before" || { echo "the second run changed LeagueMgr.xml"; exit 1; }
cmp -s "$cloud" "$leagues" || { echo "the cloud copy of LeagueMgr.xml did not take the local file's victory"; exit 1; }
cmp -s "$folder/SkinMgr.xml" "$folder/SkinMgr.before" || { echo "the second run changed SkinMgr.xml"; exit 1; }
