#!/usr/bin/env bash
# The file areas of the demo host: DIR/c is drive C: with the home C:\QLM, DIR/d drive D:.
# FILEAREA.QLM with seven areas: two share one DIR.QLM, one has lost its DIR.QLM, one lies on
# D:, one is for the SysOp only. Directories hold real files, ARC archives made by arc, a
# read-only file, and DIR.QLM entries some of which are spelled in lower case; Utilities has two
# uploads without entries yet, for qlmtool import: a ZIP made by zip and a compressed tar; the
# SysOp's area holds a copy of a file of another area under another name, and a name another
# area has too.
set -euo pipefail
dir=${1:?usage: make-demo-areas.sh DIR}
build=${QLM_BUILD:?QLM_BUILD must point at the build tree}
writer=$build/tools/qlm_demo_areas
if [ ! -x "$writer" ]; then
  cmake --build "$build" --target qlm_demo_areas >/dev/null
fi
command -v arc >/dev/null || { echo "make-demo-areas.sh: arc is not installed" >&2; exit 1; }
command -v zip >/dev/null || { echo "make-demo-areas.sh: zip is not installed" >&2; exit 1; }

home=$dir/c/QLM
d=$dir/d
mkdir -p "$home"
list=$home/FILEAREA.QLM
rm -f "$list"

area() { "$writer" area "$list" "$@"; }
# entry DIRFILE NAME DESCRIPTION UPLOADER DATE TIME DOWNLOADS COST PRIVATE
# The listed file, when it is there, gets the entry's date, so the list shows dates of the host.
entry() {
  "$writer" entry "$@"
  local f
  f="$(dirname "$1")/${2^^}"
  if [ -f "$f" ]; then touch -d "$5 $6" "$f"; fi
}
text() {  # text FILE LINE... : a CRLF text file
  local f=$1; shift
  printf '%s\r\n' "$@" >"$f"
}

# --- C:\QLM\FILES\UPLOADS, shared by areas 1 and 4 ---
up=$home/FILES/UPLOADS
mkdir -p "$up"
text "$up/README.TXT" "Welcome to the upload area." "Please describe every file you send."
rm -f "$up/RULES.TXT"
text "$up/RULES.TXT" "1. No commercial software." "2. Archive your uploads with ARC." \
  "3. Be kind to the SysOp."
chmod 444 "$up/RULES.TXT"
text "$up/MODEMS.DOC" "Setting up a 2400 baud modem" "" "ATZ resets the modem." \
  "AT&F restores the factory settings." "ATDT dials with tones."
text "$up/HAYES.TXT" "The Hayes command set, short form." "AT  attention" "D   dial" \
  "H   hang up" "S0  rings before answer"
text "$up/BAUD.TXT" "300, 1200, 2400 and 9600 baud compared."
(cd "$up" && arc a MODEMKIT.ARC HAYES.TXT BAUD.TXT >/dev/null && rm HAYES.TXT BAUD.TXT)
head -c 23456 /dev/urandom >"$up/PKTOOLS.EXE"
rm -f "$up/DIR.QLM"
entry "$up/DIR.QLM" "readme.txt" "Read this first: how to upload" "SYSOP" 1987-06-15 09:12:00 42 0 0
entry "$up/DIR.QLM" "RULES.TXT" "House rules of the file areas (read-only)" "SYSOP" 1987-06-15 09:15:30 17 0 0
entry "$up/DIR.QLM" "MODEMKIT.ARC" "Modem command notes, ARC archive of two texts" "Dana Whitcombe" 1987-09-02 21:40:10 8 2 0
entry "$up/DIR.QLM" "modems.doc" "Setting up a 2400 baud modem" "Lee Abernathy" 1988-01-11 18:05:00 3 1 0
entry "$up/DIR.QLM" "PKTOOLS.EXE" "Packing tools (private upload)" "Orrin Faye" 1988-02-29 23:59:59 0 5 1
entry "$up/DIR.QLM" "GONE.ZIP" "An entry whose file was removed from disk" "Orrin Faye" 1988-03-01 07:00:00 1 1 0

# --- C:\QLM\FILES\GAMES ---
games=$home/FILES/GAMES
mkdir -p "$games"
text "$games/CHESS.DOC" "Chess for two players." "Moves are typed as e2-e4."
text "$games/HANGMAN.DOC" "Guess the word before the man is hanged."
text "$games/HANGMAN.BAS" '10 PRINT "HANGMAN"' '20 INPUT "LETTER";L$' '30 GOTO 20'
text "$games/TREK.DOC" "Star voyage: the classic text game." "Commands: NAV SRS LRS PHA TOR"
text "$games/TREK.BAS" '10 REM STAR VOYAGE' '20 PRINT "ENTERPRISE READY"'
(cd "$games" && arc a HANGMAN.ARC HANGMAN.DOC HANGMAN.BAS >/dev/null && rm HANGMAN.DOC HANGMAN.BAS)
(cd "$games" && arc a TREK.ARC TREK.DOC TREK.BAS >/dev/null && rm TREK.DOC TREK.BAS)
rm -f "$games/DIR.QLM"
entry "$games/DIR.QLM" "chess.doc" "Chess rules and notation" "SYSOP" 1987-07-04 12:00:00 25 1 0
entry "$games/DIR.QLM" "HANGMAN.ARC" "Hangman in BASIC, with its documentation" "Mira Tolland" 1987-10-31 20:20:20 61 2 0
entry "$games/DIR.QLM" "TREK.ARC" "Star voyage text game in BASIC" "Mira Tolland" 1988-04-01 08:30:00 112 3 0

# --- C:\QLM\FILES\UTIL ---
util=$home/FILES/UTIL
mkdir -p "$util"
text "$util/LISTER.DOC" "LISTER shows text files a page at a time." "Usage: LISTER FILE"
text "$util/SWEEP.DOC" "SWEEP runs a command in every subdirectory."
(cd "$util" && arc a DISKUTIL.ARC LISTER.DOC SWEEP.DOC >/dev/null && rm LISTER.DOC SWEEP.DOC)
head -c 8192 /dev/urandom >"$util/CLOCK.COM"
text "$util/CLOCK.DOC" "CLOCK shows the time in the corner of the screen."
rm -f "$util/DIR.QLM"
entry "$util/DIR.QLM" "DISKUTIL.ARC" "Lister and Sweep: two disk utilities" "SYSOP" 1987-08-20 10:10:10 14 1 0
entry "$util/DIR.QLM" "clock.com" "Resident clock" "Hal Brennan" 1987-12-24 17:45:00 9 1 0
entry "$util/DIR.QLM" "CLOCK.DOC" "Notes for the resident clock" "Hal Brennan" 1987-12-24 17:46:00 7 0 0
# Not entered yet: qlmtool import 3 takes their descriptions from FILE_ID.DIZ and DESC.SDI.
text "$util/FILE_ID.DIZ" "  HEXVIEW 1.2  " "Shows any file in hex and ASCII," "a page at a time."
text "$util/HEXVIEW.DOC" "HEXVIEW FILE shows FILE in hex."
(cd "$util" && zip -q -X HEXVIEW.ZIP FILE_ID.DIZ HEXVIEW.DOC && rm FILE_ID.DIZ HEXVIEW.DOC)
text "$util/DESC.SDI" "TIMER counts down the minutes of a call"
text "$util/TIMER.DOC" "TIMER N rings after N minutes."
(cd "$util" && tar -czf TIMER.TGZ DESC.SDI TIMER.DOC && rm DESC.SDI TIMER.DOC)

# --- C:\QLM\FILES\OLD: the files are there, its DIR.QLM was lost ---
old=$home/FILES/OLD
mkdir -p "$old"
text "$old/HISTORY.TXT" "The first year of the board."
rm -f "$old/DIR.QLM"

# --- D:\LIBRARY on the CD-ROM drive ---
lib=$d/LIBRARY
mkdir -p "$lib"
text "$lib/CATALOG.TXT" "Shareware library disc, volume 1."
text "$lib/EDITOR.DOC" "A small full-screen text editor." "F1 help, F10 exit."
text "$lib/EDITOR.KEY" "Ctrl-Y deletes a line." "Ctrl-K B marks a block."
(cd "$lib" && arc a EDITOR.ARC EDITOR.DOC EDITOR.KEY >/dev/null && rm EDITOR.DOC EDITOR.KEY)
rm -f "$lib/DIR.QLM"
entry "$lib/DIR.QLM" "CATALOG.TXT" "What is on the library disc" "SYSOP" 1988-05-05 11:11:11 30 0 0
entry "$lib/DIR.QLM" "editor.arc" "Full-screen text editor with its key chart" "SYSOP" 1988-05-05 11:20:00 44 2 0

# --- C:\QLM\FILES\SYSOP ---
sys=$home/FILES/SYSOP
mkdir -p "$sys"
text "$sys/NOTES.TXT" "Back up FILEAREA.QLM every Sunday."
# Duplicate uploads: the resident clock kept under another name, and a readme of its own.
cp "$util/CLOCK.COM" "$sys/OLDCLOCK.COM"
text "$sys/README.TXT" "Only the SysOp sees this area."
rm -f "$sys/DIR.QLM"
entry "$sys/DIR.QLM" "NOTES.TXT" "SysOp notes" "SYSOP" 1988-06-01 22:00:00 0 0 1
entry "$sys/DIR.QLM" "OLDCLOCK.COM" "The resident clock, as first uploaded" "Hal Brennan" 1988-06-02 09:00:00 0 1 1
entry "$sys/DIR.QLM" "ReadMe.TXT" "What this area is for" "SYSOP" 1988-06-02 09:05:00 0 0 1

area "General Uploads"            'C:\QLM\FILES\UPLOADS'  10 10 1988-03-01 07:00:00
area "Games"                      'C:\QLM\FILES\GAMES'    20 10 1988-04-01 08:30:00
area "Utilities"                  'C:\QLM\FILES\UTIL'     20 20 1987-12-24 17:46:00
area "New Uploads (same DIR.QLM)" 'C:\QLM\FILES\UPLOADS'  10 30 1988-03-01 07:00:00
area "Old Files (DIR.QLM lost)"   'C:\QLM\FILES\OLD'      10 10 1987-05-01 12:00:00
area "CD-ROM Library"             'D:\LIBRARY'            255 10 1988-05-05 11:20:00
area "SysOp Only"                 'C:\QLM\FILES\SYSOP'    255 200 1988-06-01 22:00:00
