#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The phone's page speaks the phone's language: a French and a Spanish phone
# read their own, one whose languages the game has none of reads the
# game's (here German), and each is told its player in its words.
. "$(dirname "$0")/common.bash"

command -v chromium >/dev/null || fail "no chromium (scripts/install-deps.sh installs it)"
command -v zbarimg >/dev/null || fail "no zbarimg (scripts/install-deps.sh installs zbar-tools)"
export HLIDKA_PHONES_HOST=127.0.0.1
start_xvfb
start_game --language de

to_versus_setup
key t
wait_change setup phones "T should open the phones and show their code"
url=$(zbarimg -q --raw "$WORK/phones.png" 2>/dev/null | head -n 1)
[ -n "$url" ] || fail "no code on the screen"

E2E_DIR="$(dirname "$0")" /usr/bin/python3 - "$url" <<'PY' || fail "the phones' pages did not speak their languages"
import os
import sys

sys.path.insert(0, os.environ["E2E_DIR"])
from phones_cdp import Browser, Phone  # noqa: E402

url = sys.argv[1]
cases = [("fr-FR,fr;q=0.9", "fr", "Tu es dans le jeu en tant que joueur"),
         ("es-MX,es;q=0.8", "es", "Estás en el juego como jugador"),
         ("ja-JP,ja", "de", "Du bist als Spieler")]
b = Browser()
try:
    for languages, lang, says in cases:
        p = Phone(b, url, languages=languages)
        p.wait(lambda s: s.get("slot", 0) > 0, "takes a slot (%s)" % languages)
        p.wait(lambda s: True, "shows")
        got = p.eval("document.documentElement.lang")
        text = p.eval("document.getElementById('say').textContent")
        if got != lang or says not in text:
            raise AssertionError("%s: the page is in %r and says %r" % (languages, got, text))
        print("%s -> %s: %s" % (languages, got, text))
        if os.environ.get("SHOTS_DIR"):
            import base64
            png = b.call("Page.captureScreenshot", {"format": "png"}, p.session)["data"]
            with open(os.path.join(os.environ["SHOTS_DIR"], "phone-%s.png" % lang), "wb") as f:
                f.write(base64.b64decode(png))
finally:
    b.close()
PY

key alt+F4
wait_exit 10
[ "$GAME_RC" -eq 0 ] || fail "the game ended with code $GAME_RC"
echo "ok"
