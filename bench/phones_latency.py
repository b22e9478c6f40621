# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser's side of bench/phones_latency.sh: ten phones join, the match
starts, the shell measures the game with them connected, then every phone
touches its button in turn and the pages' figures are gathered."""
import json
import os
import random
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from phones_cdp import Browser, Phone  # noqa: E402

url = sys.argv[1]
wid = os.environ["WID"]
seconds = float(os.environ.get("SECONDS_MEASURED", "10"))


def key(name):
    subprocess.run(["xdotool", "windowfocus", wid], stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "key", name], check=True)


browser = Browser()
try:
    phones = [Phone(browser, url) for _ in range(10)]
    for p in phones:
        p.wait(lambda s: s["slot"] > 0, "no slot", 60)
    key("Return")
    time.sleep(0.5)
    key("Return")
    for p in phones:
        p.wait(lambda s: s["screen"] == "match", "no match", 30)
    time.sleep(1)
    with open(os.environ["GO"], "w") as go:
        go.write("go\n")
    with open(os.environ["DONE"]) as done:
        done.read()
    # Touches in a random order of phones, for as long again.
    rng = random.Random(19)
    end = time.time() + seconds
    touches = 0
    while time.time() < end:
        order = list(phones)
        rng.shuffle(order)
        for p in order:
            p.touch(rng.randrange(40, 360), rng.randrange(100, 700))
            touches += 1
    time.sleep(1)
    lat = []
    for p in phones:
        lat += p.eval("window.hlidkaLatencies") or []
    lat.sort()

    def pct(q):
        return round(lat[min(len(lat) - 1, int(q * len(lat)))], 2) if lat else None
    print(json.dumps({"touches": touches, "count": len(lat), "median": round(statistics.median(lat), 2) if lat else None,
                      "p90": pct(0.90), "p99": pct(0.99), "max": round(lat[-1], 2) if lat else None}))
finally:
    browser.close()
