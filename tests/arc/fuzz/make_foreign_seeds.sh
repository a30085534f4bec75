#!/usr/bin/env bash
# Makes the seeds of foreign_text_fuzz in foreign_seeds/: small archives of the formats import
# gives libarchive, each holding a FILE_ID.DIZ or DESC.SDI. ZIP, 7-Zip, tar (plain and
# compressed), ar and CAB by their Debian makers (zip, 7z, tar with gzip, bzip2, xz and zstd,
# binutils' ar, gcab); LZH and RAR, which no Debian program makes, written here byte by byte from
# the formats' descriptions with stored members. A maker that is missing leaves its seeds out.
# The seeds are committed: run this again only to change them.
#
#   bash tests/arc/fuzz/make_foreign_seeds.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/foreign_seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
have() { command -v "$1" >/dev/null 2>&1; }

# The bytes of a little-endian number: le N BYTES.
le() {
  local v=$1 n=$2 i
  for ((i = 0; i < n; i++)); do printf %b "\\x$(printf %02x $(((v >> (8 * i)) & 255)))"; done
}
# A number as RAR 5 writes it: seven bits a byte, low first, the top bit set while more follow.
vint() {
  local v=$1
  while ((v >= 128)); do
    printf %b "\\x$(printf %02x $(((v & 127) | 128)))"
    v=$((v >> 7))
  done
  printf %b "\\x$(printf %02x "$v")"
}
# CRC-32 of a file, as the number: gzip's trailer holds it.
crc32() { gzip -c <"$1" | tail -c 8 | head -c 4 | od -An -tu4 | tr -d ' '; }
# CRC-16 of LZH (0xA001 reflected, from 0) of a file.
crc16() {
  local crc=0 b i
  for b in $(od -An -tu1 -v "$1"); do
    crc=$((crc ^ b))
    for ((i = 0; i < 8; i++)); do
      if ((crc & 1)); then crc=$(((crc >> 1) ^ 0xA001)); else crc=$((crc >> 1)); fi
    done
  done
  echo "$crc"
}
size() { stat -c %s "$1"; }

# The members, with one time stamp so that the makers give the same bytes each run.
mkdir "$work/m"
cd "$work/m"
printf '  SUPER ZIP v2.0  \r\n\r\n  The finest packer\r\n  for the sysop.\r\n' >FILE_ID.DIZ
printf 'From the SDI.\r\n' >DESC.SDI
printf 'MZ a tool' >TOOL.EXE
for i in $(seq -w 1 20); do printf 'Line %s of a long description.\r\n' "$i"; done >LONG.DIZ
head -c $((2 << 20)) /dev/zero >ZEROS.BIN
touch -d '1994-06-15 12:30:00' ./*

# Copies a member under another name into the folder named first: copy DIR SOURCE NAME.
copy() { mkdir -p "$1" && cp -p "$2" "$1/$3"; }
copy long LONG.DIZ FILE_ID.DIZ
copy big ZEROS.BIN A.BIN
copy big FILE_ID.DIZ FILE_ID.DIZ

if have zip; then
  zip -q -X "$out/deflated.zip" TOOL.EXE FILE_ID.DIZ
  zip -q -X -0 "$out/stored.zip" DESC.SDI TOOL.EXE FILE_ID.DIZ
  (cd long && zip -q -X -9 "$out/long.zip" FILE_ID.DIZ)
  zip -q -X -P secret "$out/encrypted.zip" FILE_ID.DIZ
fi
sevenzip=""
have 7z && sevenzip=7z
[ -z "$sevenzip" ] && have 7zz && sevenzip=7zz
if [ -n "$sevenzip" ]; then
  s() { "$sevenzip" a -bso0 -bsp0 "$@"; }
  s "$out/solid.7z" TOOL.EXE FILE_ID.DIZ
  (cd big && s "$out/big-before.7z" A.BIN FILE_ID.DIZ)
  s -psecret -mhe=on "$out/hidden-list.7z" FILE_ID.DIZ
fi
t() { tar --format=ustar --owner=0 --group=0 --numeric-owner --mtime='1994-06-15 12:30:00' "$@"; }
t -b 1 -cf "$out/plain.tar" TOOL.EXE FILE_ID.DIZ
t -cf - TOOL.EXE DESC.SDI | gzip -n -9 >"$out/sdi.tar.gz"
(cd big && t -cf - A.BIN FILE_ID.DIZ) | gzip -n -9 >"$out/big-before.tgz"
have bzip2 && t -cf - FILE_ID.DIZ | bzip2 -9 >"$out/diz.tar.bz2"
have xz && t -cf - FILE_ID.DIZ | xz -9 -c >"$out/diz.tar.xz"
have zstd && t -cf - FILE_ID.DIZ | zstd -q -19 -c >"$out/diz.tar.zst"
if have ar; then
  rm -f "$out/diz.a"
  ar rcD "$out/diz.a" TOOL.EXE FILE_ID.DIZ
fi
if have gcab; then
  gcab -c -n "$out/stored.cab" TOOL.EXE FILE_ID.DIZ
  gcab -c -n -z "$out/mszip.cab" TOOL.EXE FILE_ID.DIZ
fi

# LZH, level 0 headers, stored (-lh0-): header size (method to CRC), checksum (their sum modulo
# 256), method, packed and original size, DOS time and date, attribute, level, name length, name,
# CRC-16 of the data; the data; a header size of 0 ends the archive.
lzh_member() {
  local name=$1 file=$2 n
  n=$(size "$file")
  {
    printf -- '-lh0-'
    le "$n" 4
    le "$n" 4
    le $(((12 << 11) | (30 << 5))) 2
    le $((((1994 - 1980) << 9) | (6 << 5) | 15)) 2
    printf '\x20\x00'
    le ${#name} 1
    printf '%s' "$name"
    le "$(crc16 "$file")" 2
  } >"$work/h"
  local sum=0 b
  for b in $(od -An -tu1 -v "$work/h"); do sum=$(((sum + b) & 255)); done
  le "$(size "$work/h")" 1
  le "$sum" 1
  cat "$work/h" "$file"
}
{
  lzh_member TOOL.EXE TOOL.EXE
  lzh_member FILE_ID.DIZ FILE_ID.DIZ
  printf '\x00'
} >"$out/stored.lzh"

# RAR 1.5 to 4 ("Rar!" 1A 07 00): blocks of header CRC (the low half of the CRC-32 of the rest
# of the header), type, flags, header size. The archive header (73h), file headers (74h, flag
# 8000h: a data size follows) with packed and unpacked size, host (0, DOS), CRC-32 of the data,
# DOS time, version 2.0, method 30h (stored), name size, attributes and name; the end (7Bh).
rar4_block() { # TYPE FLAGS BODY-FILE: the block's header, its CRC over type, flags, size, body
  {
    le "$1" 1
    le "$2" 2
    le $((7 + $(size "$3"))) 2
    cat "$3"
  } >"$work/b"
  le $(($(crc32 "$work/b") & 0xFFFF)) 2
  cat "$work/b"
}
rar4_file() {
  local name=$1 file=$2 n
  n=$(size "$file")
  {
    le "$n" 4
    le "$n" 4
    printf '\x00'
    le "$(crc32 "$file")" 4
    le $(((((1994 - 1980) << 9) | (6 << 5) | 15) << 16 | (12 << 11) | (30 << 5))) 4
    printf '\x14\x30'
    le ${#name} 2
    le 32 4
    printf '%s' "$name"
  } >"$work/body"
  rar4_block $((0x74)) $((0x8000)) "$work/body"
  cat "$file"
}
printf '\x00\x00\x00\x00\x00\x00' >"$work/main"
: >"$work/none"
{
  printf 'Rar!\x1a\x07\x00'
  rar4_block $((0x73)) 0 "$work/main"
  rar4_file TOOL.EXE TOOL.EXE
  rar4_file FILE_ID.DIZ FILE_ID.DIZ
  rar4_block $((0x7B)) $((0x4000)) "$work/none"
} >"$out/stored.rar"

# RAR 5 ("Rar!" 1A 07 01 00): each header is its CRC-32 (over the rest), its size and then
# type, flags and body as vints. The main header (1), file headers (2, flag 2: a data size
# follows) with file flags (4: a CRC-32), unpacked size, attributes, the CRC, compression 0
# (stored, the smallest window), host 0, name length and name; the end (5).
rar5_header() { # BODY-FILE (type, flags and what follows)
  { vint "$(size "$1")" && cat "$1"; } >"$work/h5"
  le "$(crc32 "$work/h5")" 4
  cat "$work/h5"
}
rar5_file() {
  local name=$1 file=$2 n
  n=$(size "$file")
  {
    vint 2
    vint 2
    vint "$n"
    vint 4
    vint "$n"
    vint 32
    le "$(crc32 "$file")" 4
    vint 0
    vint 0
    vint ${#name}
    printf '%s' "$name"
  } >"$work/body5"
  rar5_header "$work/body5"
  cat "$file"
}
{
  printf 'Rar!\x1a\x07\x01\x00'
  printf '\x01\x00\x00' >"$work/main5"
  rar5_header "$work/main5"
  rar5_file TOOL.EXE TOOL.EXE
  rar5_file DESC.SDI DESC.SDI
  rar5_file FILE_ID.DIZ FILE_ID.DIZ
  printf '\x05\x00\x00' >"$work/end5"
  rar5_header "$work/end5"
} >"$out/stored.rar5"

ls -l "$out"
