# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser's side of tests/e2e/phones.sh: argv[1] is the address read from
the QR code; WID and WORK come from the shell (the game's window, the scratch
folder for screenshots)."""
import json
import os
import subprocess
import sys
import time
import urllib.error
import urllib.request

import websocket

sys.path.insert(0, os.path.dirname(__file__))
from phones_cdp import Browser, Phone  # noqa: E402

code_url = sys.argv[1]
# The code is in capitals to stay small; the browser is given it as scanned.
url = code_url
host_port = code_url.split("/")[2]
token = code_url.split("/")[3]
work = os.environ["WORK"]
wid = os.environ["WID"]


def key(*names):
    subprocess.run(["xdotool", "windowfocus", wid], stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "key", "--delay", "40"] + list(names), check=True)


def shot(name):
    path = os.path.join(work, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True, stderr=subprocess.DEVNULL)
    return path


def brightness(path, x, y, w, h):
    """Mean brightness of a part of the 800 x 600 picture, scaled and centred on the screen."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True).stdout.split()
    sw, sh = int(size[0]), int(size[1])
    s = min(sw / 800, sh / 600)
    ox, oy = (sw - 800 * s) / 2, (sh - 600 * s) / 2
    geo = "%dx%d+%d+%d" % (w * s, h * s, ox + x * s, oy + y * s)
    out = subprocess.run(["convert", path, "-crop", geo, "+repage", "-format", "%[fx:mean]", "info:"],
                         capture_output=True, text=True).stdout
    return float(out)


def name_shown(path, slot):
    return brightness(path, 5 + 80 * (slot - 1), 432, 70, 14) > 0.02


def page_says(phone):
    return phone.eval("document.getElementById('say').textContent") or ""


def page_text(phone, name):
    """One of the page's own texts, in the language the page chose."""
    return phone.eval("TEXTS[document.documentElement.lang.replace('-', '_')][%s]" % json.dumps(name))


def read_code(path):
    out = subprocess.run(["zbarimg", "-q", "--raw", path], capture_output=True, text=True).stdout.split()
    return out[0] if out else ""


def refused(address):
    try:
        urllib.request.urlopen(address, timeout=5)
    except urllib.error.HTTPError as e:
        return e.code == 403 and e.read() == b"Forbidden\n"
    return False


browser = Browser()
try:
    # A wrong or missing token gets a plain refusal, for the page and the socket alike.
    wrong = token[:-1] + ("0" if token[-1] != "0" else "1")
    for bad in ["http://%s/" % host_port, "http://%s/%s" % (host_port, wrong),
                "http://%s/%s/x" % (host_port, token), "http://%s/favicon.ico" % host_port]:
        assert refused(bad), "not refused: " + bad
    for bad in ["ws://%s/ws" % host_port, "ws://%s/ws?t=%s" % (host_port, wrong)]:
        try:
            websocket.create_connection(bad, timeout=5).close()
            raise AssertionError("a socket was let in: " + bad)
        except websocket.WebSocketException:
            pass

    phones = [Phone(browser, url) for _ in range(3)]
    seated = [p.wait(lambda s: s["slot"] > 0, "no slot") for p in phones]
    slots = sorted(s["slot"] for s in seated)
    assert slots == [1, 2, 3], "the phones took slots %s, not the lowest free ones" % slots
    by_slot = {s["slot"]: p for s, p in zip(seated, phones)}
    names = {1: "Pepa", 2: "Jára", 3: "Bára+Kuba\U0001F600"}
    shown = {1: "Pepa", 2: "Jára", 3: "BáraKuba"}
    for slot, name in names.items():
        by_slot[slot].type_name(name)
    for slot, name in shown.items():
        by_slot[slot].wait(lambda s, n=name: s["name"] == n, "name %s not taken" % name)

    # The set-up shows the three slots switched on, each naming its phone
    # where a pad would be named, and their names.
    time.sleep(0.3)
    setup = shot("phones_setup")
    for slot in (1, 2, 3):
        x = 5 + 80 * (slot - 1)
        assert brightness(setup, x, 498, 70, 11) > 0.02, "slot %d does not name its phone" % slot
        assert brightness(setup, x, 432, 70, 14) > 0.02, "slot %d shows no name" % slot
    assert brightness(setup, 5 + 80 * 3, 498, 70, 11) < 0.001, "slot 4 names a phone nobody has"

    # F1 twice at the keyboard switches slot 1 off under its phone: the page
    # says so and plays nothing; its button asks back in, and the slot is on again.
    key("F1")
    time.sleep(0.3)
    key("F1")
    by_slot[1].wait(lambda s: s["on"] is False, "the page did not learn that its slot was switched off")
    assert page_says(by_slot[1]) == page_text(by_slot[1], "offSetup"), "the page says: " + page_says(by_slot[1])
    assert by_slot[1].eval("!document.getElementById('back').classList.contains('hidden')"), "no way back in"
    time.sleep(0.3)
    assert not name_shown(shot("phones_off"), 1), "slot 1 still shows on the set-up"
    by_slot[1].eval("document.getElementById('back').click()")
    by_slot[1].wait(lambda s: s["on"] is True, "the button did not bring the slot back")
    time.sleep(0.3)
    assert name_shown(shot("phones_back_on"), 1), "slot 1 is not on again on the set-up"

    # The limits, with plain sockets: seven more phones fill the slots, an
    # eleventh waits, a few more may wait, and then the door is shut; a frame
    # larger than any of the page's closes its connection.
    def raw():
        return websocket.create_connection("ws://%s/ws?t=%s" % (host_port, token), timeout=5)

    def first_state(sock):
        while True:
            m = sock.recv()
            if m != "k":
                return json.loads(m)
    extra = [raw() for _ in range(7)]
    assert sorted(first_state(s)["slot"] for s in extra) == list(range(4, 11)), "the other slots were not given out"
    waiting = [raw() for _ in range(4)]
    for w in waiting:
        assert first_state(w)["slot"] == 0, "an eleventh phone got a slot"
    try:
        raw().close()
        raise AssertionError("a fifteenth connection was let in")
    except websocket.WebSocketException:
        pass
    waiting[0].send("p" * 161)
    try:
        while waiting[0].recv():
            pass
    except websocket.WebSocketConnectionClosedException:
        pass
    for w in waiting[1:]:
        w.close()

    # Enter starts (the room choice), Enter again takes the room: the match.
    key("Return")
    time.sleep(0.5)
    key("Return")
    for p in phones:
        p.wait(lambda s: s["screen"] == "match", "the match did not show on the phone")
    time.sleep(0.5)
    for _ in range(3):
        for p in phones:
            p.touch()
        time.sleep(0.35)
    time.sleep(0.5)
    # A phone hammering faster than any thumb is cut to its presses a second.
    hammer = extra[0]
    for _ in range(40):
        hammer.send("p")
    answers = 0
    hammer.settimeout(1.5)
    try:
        while True:
            if "fired" in hammer.recv():
                answers += 1
    except websocket.WebSocketTimeoutException:
        pass
    assert 1 <= answers <= 20, "40 presses at once gave %d presses, not at most 20" % answers
    for slot, p in by_slot.items():
        fired = p.eval("window.hlidkaLatencies.length")
        shots = p.eval("window.hlidkaShots")
        assert fired == 3, "slot %d: %s of 3 touches reached the game" % (slot, fired)
        assert shots >= 1, "slot %d: its touches fired no shot of its figure" % slot

    # Phone 2 closes its tab and comes back: the same slot, in the match.
    by_slot[2].close_tab()
    time.sleep(1.0)
    by_slot[1].touch()
    back = Phone(browser, url, context=by_slot[2].context)
    s = back.wait(lambda s: s["slot"] > 0 and s["screen"] == "match", "did not come back")
    assert s["slot"] == 2, "the returning phone got slot %d, not its own 2" % s["slot"]
    time.sleep(0.3)
    back.touch()
    time.sleep(0.5)
    assert back.eval("window.hlidkaLatencies.length") == 1, "the returning phone's touch did not reach the game"
    # The page's pause button holds the match for everybody: the picture
    # stands and a touch fires nothing; touched again, the match goes on.
    hold = by_slot[1]
    x, y = hold.eval("(()=>{const r=document.getElementById('hold').getBoundingClientRect();"
                     "return [r.x+r.width/2,r.y+r.height/2];})()")
    answered = hold.eval("window.hlidkaLatencies.length")
    hold.touch(x, y)
    time.sleep(0.6)
    assert hold.eval("window.hlidkaLatencies.length") == answered, "the pause button fired as well"
    first = shot("phones_held")
    shots = hold.eval("window.hlidkaShots")
    hold.touch()
    time.sleep(0.6)
    second = shot("phones_held_later")
    assert hold.eval("window.hlidkaShots") == shots, "a touch fired while the match was held"
    differing = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True,
                               text=True).stderr.split()[0]
    assert float(differing) == 0, "the held match moved (%s pixels)" % differing
    hold.touch(x, y)
    time.sleep(0.6)
    moving = subprocess.run(["compare", "-metric", "AE", second, shot("phones_going_on"), "null:"],
                            capture_output=True, text=True).stderr.split()[0]
    assert float(moving) > 1000, "the pause button did not let the match go on"
    shot("phones_match")
    for s in extra:
        s.close()

    # Back to the set-up: Esc holds the match and Esc again ends it, Esc leaves the results, and the
    # same mode is chosen again.
    key("Escape")
    time.sleep(0.3)
    key("Escape")
    time.sleep(1.5)
    key("Escape")
    time.sleep(0.5)
    key("Return")
    time.sleep(0.5)
    key("Return")
    for p in (by_slot[1], back):
        p.wait(lambda s: s["screen"] == "setup", "the set-up did not show on the phone")
    time.sleep(0.3)
    assert name_shown(shot("phones_setup_again"), 1)

    # T closes the phones: every page says so and stops knocking, and the
    # slots of the phones switch off.
    key("t")
    for p in (by_slot[1], back):
        end = time.time() + 10
        while time.time() < end and p.eval("document.getElementById('net').textContent") != page_text(p, "closedNet"):
            time.sleep(0.1)
        assert page_says(p) == page_text(p, "closed"), "a page was not told that the phones closed: " + page_says(p)
    time.sleep(0.5)
    closed = shot("phones_closed")
    assert read_code(closed) == "", "a code still shows with the phones closed"
    for slot in (1, 2, 3):
        assert not name_shown(closed, slot), "slot %d stays on with its phone gone" % slot
    time.sleep(1.0)
    assert by_slot[1].eval("document.getElementById('net').textContent") == page_text(by_slot[1], "closedNet"), \
        "a closed page knocked again"

    # T opens them again with a new code. Phone 1 scans it and is back in
    # slot 1 with its name; phone 2 too.
    key("t")
    time.sleep(0.8)
    again = read_code(shot("phones_again"))
    assert again and again != code_url, "no new code after T, T: '%s'" % again
    returned = Phone(browser, again, context=by_slot[1].context)
    s = returned.wait(lambda s: s["slot"] > 0 and s.get("on"), "phone 1 did not come back")
    assert s["slot"] == 1 and s["name"] == "Pepa", "phone 1 came back as %s in slot %d" % (s["name"], s["slot"])
    returned2 = Phone(browser, again, context=back.context)
    s = returned2.wait(lambda s: s["slot"] > 0 and s.get("on"), "phone 2 did not come back")
    assert s["slot"] == 2 and s["name"] == "Jára", "phone 2 came back as %s in slot %d" % (s["name"], s["slot"])
    time.sleep(0.3)
    reopened = shot("phones_reopened")
    assert name_shown(reopened, 1) and name_shown(reopened, 2), "the returning phones' slots are not on"
    assert not name_shown(reopened, 3), "slot 3 came on without its phone"
    print("phones: slots %s, names typed, a slot switched off and back, touches fired, slot 2 came back, "
          "closed and opened again, the page held the match" % slots)
finally:
    browser.close()
