# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser's side of tests/e2e/clips.sh: argv[1] is the address read from
the results' code, argv[2] about how many seconds the match ran."""
import json
import os
import subprocess
import sys
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
from phones_cdp import Browser, Phone  # noqa: E402

url = sys.argv[1]
played = float(sys.argv[2])
work = os.environ["WORK"]
host_port = url.split("/")[2]
token = url.split("/")[3]
base = "http://%s/%s" % (host_port, token)


def get(path, headers=None):
    req = urllib.request.Request("http://%s%s" % (host_port, path), headers=headers or {})
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return r.status, dict(r.headers), r.read()
    except urllib.error.HTTPError as e:
        return e.code, dict(e.headers), e.read()


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration", "-of", "json", path],
                         capture_output=True, text=True, check=True).stdout
    return {s["codec_type"]: float(s["duration"]) for s in json.loads(out)["streams"]}


b = Browser()
try:
    phone = Phone(b, url)
    end = time.time() + 20
    while time.time() < end and not phone.eval("!document.getElementById('clipbtn').classList.contains('hidden')"):
        time.sleep(0.2)
    assert phone.eval("!document.getElementById('clipbtn').classList.contains('hidden')"), "no clip button on the page"
    phone.eval("document.getElementById('clipbtn').click()")
    # The last moments play in the page: the browser reads the clip's length.
    end = time.time() + 30
    length = None
    while time.time() < end:
        length = phone.eval("(v=>v&&v.readyState>=1?v.duration:null)(document.querySelector('#clip-last video'))")
        if length:
            break
        time.sleep(0.2)
    assert length, "the last moments never played in the page: %s" % phone.eval(
        "document.getElementById('clips').innerText")
    # A training match shorter than the last moments is all of it, and the
    # half second after Esc.
    expected = min(played, 15.0) + 0.5
    assert abs(length - expected) < 1.5, "the page's video lasts %.2f s, the match %.2f s" % (length, expected)
    assert phone.eval("document.querySelector('#clip-last a[download]') !== null"), "no save button"
    shot = b.call("Page.captureScreenshot", {"format": "png"}, phone.session)
    import base64
    with open(os.path.join(work, "page.png"), "wb") as f:
        f.write(base64.b64decode(shot["data"]))

    status, headers, clip = get("/%s/clips/1/last.mp4" % token)
    assert status == 200 and headers.get("Content-Type") == "video/mp4", (status, headers)
    path = os.path.join(work, "last.mp4")
    with open(path, "wb") as f:
        f.write(clip)
    streams = probe(path)
    assert set(streams) == {"video", "audio"}, streams
    assert abs(streams["video"] - expected) < 1.5 and abs(streams["audio"] - expected) < 1.5, streams
    status, headers, part = get("/%s/clips/1/last.mp4" % token, {"Range": "bytes=100-199"})
    assert status == 206 and part == clip[100:200], (status, headers)
    assert headers.get("Content-Range") == "bytes 100-199/%d" % len(clip), headers
    for path, hdr, want in [
        ("/%s/clips/1/last.mp4" % ("A" * 24), {}, 403),
        ("/%s/clips/1/../../hsc.tab" % token, {}, 404),
        ("/%s/clips/1/last.mp4" % token, {"Range": "bytes=%d-" % len(clip)}, 416),
        ("/%s/clips/1/last.mp4" % token, {"Range": "bytes=0-1,4-5"}, 416),
    ]:
        status, headers, body = get(path, hdr)
        assert status == want and len(body) < 100, (path, hdr, status, body[:80])
finally:
    b.close()
print("clip: page plays %.2f s; fetched %d bytes" % (length, len(clip)))
