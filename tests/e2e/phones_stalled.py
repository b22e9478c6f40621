# SPDX-License-Identifier: GPL-3.0-or-later
"""The phones' side of tests/e2e/phones_stalled.sh: argv[1] is the address
read from the QR code, argv[2] what to do ("play": a stalled phone beside a
playing one; "stall": only connect a stalled phone and leave it so).

A stalled phone speaks and never reads: it floods pings and keep-alives,
whose answers the server can only queue, and keeps its socket open."""
import base64
import json
import os
import socket
import struct
import sys
import threading
import time

import websocket

code_url, what = sys.argv[1], sys.argv[2]
host_port, token = code_url.split("/")[2], code_url.split("/")[3]
host, port = host_port.split(":")[0], int(host_port.split(":")[1])


def frame(text, opcode=1):
    data = text.encode()
    mask = os.urandom(4)
    head = bytes([0x80 | opcode, 0x80 | len(data)]) + mask
    return head + bytes(b ^ mask[i % 4] for i, b in enumerate(data))


def stalled_phone():
    s = socket.socket()
    # As little room to receive as the system allows: what the server sends
    # piles up on its side at once.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1024)
    s.connect((host, port))
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall(("GET /ws?t=%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (token, host_port, key)).encode())
    return s


def flood(s, seconds):
    """Pings with the longest payload (their answers fill the socket fast) and
    keep-alives, never reading; returns when the server closed the socket or
    after `seconds`."""
    burst = frame("x" * 125, opcode=9) * 16 + frame("k") * 16
    s.settimeout(0.5)
    end = time.time() + seconds
    while time.time() < end:
        try:
            s.sendall(burst)
        except socket.timeout:
            continue  # the server reads no more of it right now; it will
        except OSError:
            return True
    return False


def phone():
    ws = websocket.create_connection("ws://%s/ws?t=%s" % (host_port, token), timeout=5)
    return ws


def state(ws, test, limit):
    end = time.time() + limit
    while time.time() < end:
        ws.settimeout(max(0.05, end - time.time()))
        try:
            m = ws.recv()
        except websocket.WebSocketTimeoutException:
            break
        if m != "k":
            s = json.loads(m)
            if test(s):
                return s
    return None


if what == "stall":
    s = stalled_phone()
    threading.Thread(target=flood, args=(s, 120), daemon=True).start()
    print("stalled", flush=True)
    sys.stdin.read()  # held until the shell is done with it
    sys.exit(0)

playing = phone()
first = state(playing, lambda s: s["slot"] > 0, 5)
assert first, "the playing phone got no slot"
stalled = stalled_phone()
result = {}
t = threading.Thread(target=lambda: result.update(closed=flood(stalled, 30)))
t.start()
started = time.time()
# While the other floods and reads nothing, this phone's names come back
# within a second every time.
worst = 0.0
n = 0
while t.is_alive() or n < 10:
    n += 1
    name = "Pepa%d" % n
    sent = time.time()
    playing.send("n" + name)
    s = state(playing, lambda s, name=name: s.get("name") == name, 5)
    assert s, "round %d: the name did not come back within 5 s while a phone stalls" % n
    worst = max(worst, time.time() - sent)
    if not t.is_alive() and n >= 10:
        break
    time.sleep(0.2)
t.join()
assert result.get("closed"), "the stalled phone was never dropped"
dropped = time.time() - started
assert worst < 1.0, "a name took %.2f s to come back beside a stalled phone" % worst
print("stalled phone dropped after %.1f s; %d names came back beside it, the slowest in %.0f ms"
      % (dropped, n, worst * 1000))

# Three hundred strangers without the token trickle a request's head a byte
# at a time and never finish it; meanwhile a phone's page and socket are
# answered at once.
strangers = []
for i in range(300):
    c = socket.socket()
    c.setblocking(False)
    try:
        c.connect((host, port))
    except BlockingIOError:
        pass
    strangers.append(c)
stop = threading.Event()


def trickle():
    while not stop.is_set():
        for c in strangers:
            try:
                c.send(b"G")
            except OSError:
                pass
        time.sleep(0.5)


trickler = threading.Thread(target=trickle)
trickler.start()
time.sleep(1.0)
slowest = 0.0
for _ in range(5):
    began = time.time()
    page = socket.create_connection((host, port), timeout=5)
    page.sendall(("GET /%s HTTP/1.1\r\nHost: %s\r\n\r\n" % (token, host_port)).encode())
    head = page.recv(64)
    page.close()
    assert head.startswith(b"HTTP/1.1 200"), "the page was answered %r beside the strangers" % head
    ws = phone()
    assert state(ws, lambda s: True, 5), "a phone's socket got no state beside the strangers"
    ws.close()
    slowest = max(slowest, time.time() - began)
    time.sleep(0.3)
stop.set()
trickler.join()
for c in strangers:
    c.close()
assert slowest < 1.0, "beside 300 strangers a page and socket took %.2f s" % slowest
print("beside 300 strangers trickling requests, a page and a phone's socket were answered within %.0f ms"
      % (slowest * 1000))
playing.close()
