#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file names its licence in its first line (after a "#!" or
# "<?xml" line, which must stay first), in the comment form of its language:
#   // SPDX-License-Identifier: GPL-3.0-or-later
# Usage: scripts/spdx.sh [--check | --add] [FOLDER]
#   --check (the default) lists the files without the line and fails if any;
#   --add writes the line into them.
set -euo pipefail

mode=check
case ${1:-} in
    --check) shift ;;
    --add) mode=add; shift ;;
    -*) echo "usage: $0 [--check | --add] [FOLDER]" >&2; exit 2 ;;
esac
cd "${1:-$(dirname "$0")/..}"

LICENCE=GPL-3.0-or-later
# The AppStream description is under the licence the software centres ask
# for (see debian/copyright).
licence_of() {
    case $1 in
        *.metainfo.xml.in) echo CC0-1.0 ;;
        *) echo "$LICENCE" ;;
    esac
}

# The comment that carries the line, by file name; nothing for a file that is
# not a source (documents, fixtures, the licence texts themselves).
comment_for() {
    local tag="SPDX-License-Identifier: $(licence_of "$1")"
    case $1 in
        *.cpp | *.cc | *.c | *.h | *.hpp | *.js) echo "// $tag" ;;
        *.css) echo "/* $tag */" ;;
        *.sh | *.bash | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.desktop | *.supp) echo "# $tag" ;;
        *.html | *.xml | *.xml.in | *.svg) echo "<!-- $tag -->" ;;
        *.[1-9].in) echo ".\\\" $tag" ;;
    esac
}

# The project's files: git's list when this is a checkout (tracked and new,
# not ignored), else every file outside the build folders. .ci/ belongs to the
# machine that runs the checks, not to the game.
list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard
    else
        find . \( -path './build*' -o -path ./.git -o -path ./out -o -path ./shots \) -prune -o -type f -print |
            sed 's|^\./||'
    fi | grep -v '^\.ci/' | sort -u
}

# Where the line belongs: 1, or 2 behind a line that must stay first.
line_for() {
    case $(head -c 5 "$1") in
        '#!'* | '<?xml') echo 2 ;;
        *) echo 1 ;;
    esac
}

missing=()
while IFS= read -r f; do
    [ -f "$f" ] || continue
    want=$(comment_for "$f")
    [ -n "$want" ] || continue
    at=$(line_for "$f")
    [ "$(sed -n "${at}p" "$f")" = "$want" ] && continue
    if [ "$mode" = add ]; then
        if grep -q 'SPDX-License-Identifier' "$f"; then
            echo "spdx.sh: $f names a licence in another place or form; left for a person to mend" >&2
            missing+=("$f")
            continue
        fi
        tmp=$(mktemp "$f.XXXXXX")
        if [ "$at" = 2 ]; then
            { head -n 1 "$f"; printf '%s\n' "$want"; tail -n +2 "$f"; } >"$tmp"
        else
            { printf '%s\n' "$want"; cat "$f"; } >"$tmp"
        fi
        chmod --reference="$f" "$tmp"
        mv "$tmp" "$f"
        echo "added: $f"
    else
        missing+=("$f")
    fi
done < <(list_files)

if [ ${#missing[@]} -gt 0 ]; then
    echo "spdx.sh: these files lack '$(comment_for x.cpp)' (or its form for their language) in line 1, or 2 after #! or <?xml:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    [ "$mode" = check ] && echo "Run scripts/spdx.sh --add to write it." >&2
    exit 1
fi
