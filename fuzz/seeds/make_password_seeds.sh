#!/usr/bin/env bash
# Writes the seeds of password_doc_fuzz (fuzz/seeds/password_doc_fuzz/):
# one options byte, the password line, then an encrypted PDF, made from the
# repository's real files
#  - by qpdf (--encrypt) with each of its standard security handlers: RC4 of
#    40 bits (revision 2), RC4 of 128 bits (revision 3), AES of 128 bits
#    (revision 4) and AES of 256 bits (revision 6), opened with the user
#    password, with the owner password, or with an empty user password, and
#    with restrictions on printing and changes;
#  - by Ghostscript (pdfwrite with -sOwnerPassword/-sUserPassword, RC4) from
#    the plug-ins' PostScript fixtures.
# Each is written with a few options (operation, save, new passwords).
# Run from the repository root when the target's input format changes; the
# seeds are kept in git and CTest replays them without this script. Needs
# qpdf and gs.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=fuzz/seeds/password_doc_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000
mkdir -p "$out"
rm -f "$out"/*

# seed NAME OPTIONS PASSWORD FILE: the options byte, the password line, the file.
seed() {
  { printf "\\x$2"; printf '%s\n' "$3"; cat "$4"; } > "$out/$1_$2"
}

# qpdf_encrypt SOURCE USER OWNER BITS NAME [restrictions...]
qpdf_encrypt() {
  local source=$1 user=$2 owner=$3 bits=$4 name=$5
  shift 5
  qpdf --static-id --allow-weak-crypto --encrypt "$user" "$owner" "$bits" "$@" -- "$source" "$work/$name.pdf"
}

data=acrobatplugins/tests/data
qpdf_encrypt $data/compare_a.pdf user owner 40 rc4_40 --print=n --modify=n
qpdf_encrypt $data/gs_a.pdf secret boss 128 rc4_128 --use-aes=n --print=low
qpdf_encrypt samples/pdf/job-v1.pdf "" owner 128 aes_128_empty_user --use-aes=y --modify=none
qpdf_encrypt samples/pdf/inks-a.pdf user owner 256 aes_256 --extract=n
qpdf_encrypt pdflib/tests/data/realfiles/cairo_drawing.pdf "pässwörd" owner 256 aes_256_utf8
qpdf_encrypt $data/hdag.pdf user owner 128 aes_128_hdag --use-aes=y
qpdf_encrypt $data/separated.pdf "" "" 128 rc4_128_no_passwords --use-aes=n

seed rc4_40_user 01 user "$work/rc4_40.pdf"
seed rc4_128_user 02 secret "$work/rc4_128.pdf"
seed rc4_128_owner 1c boss "$work/rc4_128.pdf"
seed aes_128_empty_user 03 "" "$work/aes_128_empty_user.pdf"
seed aes_256_user 01 user "$work/aes_256.pdf"
seed aes_256_owner 2c owner "$work/aes_256.pdf"
seed aes_256_utf8 00 "pässwörd" "$work/aes_256_utf8.pdf"
seed aes_128_hdag 02 user "$work/aes_128_hdag.pdf"
seed rc4_128_no_passwords 03 "" "$work/rc4_128_no_passwords.pdf"

# Ghostscript's own encryption (RC4) of the plug-ins' PostScript.
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOwnerPassword=boss -sUserPassword=reader \
  -dEncryptionR=3 -dKeyLength=128 -dPermissions=-3904 -sOutputFile="$work/gs_two_pages.pdf" $data/two_pages.ps
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOwnerPassword=owner \
  -sOutputFile="$work/gs_owner_only.pdf" $data/compare_b.ps
seed gs_two_pages_user 01 reader "$work/gs_two_pages.pdf"
seed gs_two_pages_owner 0e boss "$work/gs_two_pages.pdf"
seed gs_owner_only 02 "" "$work/gs_owner_only.pdf"
ls -l "$out"
