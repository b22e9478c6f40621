#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The game's texts: po/hlidka.pot is the template of every catalogue, and it
# must hold exactly the texts the code asks for.
#   scripts/texts.sh --check    fail when the code and the template disagree
#   scripts/texts.sh --update   after adding or changing a text: the new
#                               template, and every catalogue merged with it
#                               (new texts untranslated, changed ones fuzzy)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Every call that takes a text; TrMark and TrMarkC mark those of tables.
git ls-files '*.cpp' '*.h' | grep -v -e '^tests/' -e '^bench/' -e '^fuzz/' -e '^tools/simulate/' | sort > "$tmp/files"
LC_ALL=C.UTF-8 xgettext --language=C++ --from-code=UTF-8 --no-location --omit-header --sort-output \
  --keyword= --keyword=Tr --keyword=TrC:1c,2 --keyword=TrN:1,2 --keyword=TrMark --keyword=TrMarkC:1c,2 \
  --files-from="$tmp/files" -o "$tmp/code.pot"
ids() { LC_ALL=C.UTF-8 msgcat --no-wrap --sort-output --no-location "$1" | grep -E '^(msgctxt|msgid|msgid_plural) ' | grep -v '^msgid ""$'; }
case "$1" in
  --check)
    ids "$tmp/code.pot" > "$tmp/code"
    ids po/hlidka.pot > "$tmp/template"
    if ! diff -u "$tmp/template" "$tmp/code" > "$tmp/diff"; then
      echo "po/hlidka.pot and the code's texts differ (- template only, + code only);"
      echo "run scripts/texts.sh --update and translate what is new:"
      cat "$tmp/diff"
      exit 1
    fi
    echo "po/hlidka.pot holds exactly the code's texts"
    ;;
  --update)
    # The template keeps its translators' comments where its texts stay.
    msgmerge --quiet --no-wrap --no-location --sort-output --previous -o "$tmp/new.pot" po/hlidka.pot "$tmp/code.pot"
    msgattrib --no-obsolete --clear-fuzzy --no-wrap -o po/hlidka.pot "$tmp/new.pot"
    for po in po/*.po; do
      msgmerge --quiet --no-wrap --no-location --sort-output --previous --update --backup=none "$po" po/hlidka.pot
    done
    ;;
  *) echo "usage: scripts/texts.sh --check | --update" >&2; exit 2 ;;
esac
