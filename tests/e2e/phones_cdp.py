# SPDX-License-Identifier: GPL-3.0-or-later
"""A small client of Chromium's DevTools protocol for the phones' tests and
benchmark: one browser, a browser context per phone (each with storage of its
own, like a phone of its own), touches dispatched as real touch events."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.request

import websocket


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="hlidka-chromium.")
        self.port = free_port()
        flags = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                 "--disable-backgrounding-occluded-windows",
                 "--user-data-dir=" + self.dir, "--remote-debugging-port=%d" % self.port, "about:blank"]
        self.proc = subprocess.Popen(["chromium"] + flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        info = None
        for _ in range(150):
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/version" % self.port, timeout=1) as r:
                    info = json.load(r)
                break
            except OSError:
                if self.proc.poll() is not None:
                    raise RuntimeError("chromium ended at start")
                time.sleep(0.1)
        if info is None:
            raise RuntimeError("chromium's DevTools did not answer")
        self.ws = websocket.create_connection(info["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0
        self.events = []

    def call(self, method, params=None, session=None):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.ws.send(json.dumps(msg))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


class Phone:
    """One phone: a browser context of its own and a tab in it."""

    def __init__(self, browser, url, context=None, languages=None):
        self.b = browser
        self.url = url
        self.languages = languages  # the phone's own, as its browser names them ("fr-FR,fr")
        self.context = context or browser.call("Target.createBrowserContext")["browserContextId"]
        self.open()

    def open(self):
        self.target = self.b.call("Target.createTarget", {"url": "about:blank", "browserContextId": self.context,
                                                          "newWindow": True})["targetId"]
        self.session = self.b.call("Target.attachToTarget", {"targetId": self.target, "flatten": True})["sessionId"]
        self.b.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5}, self.session)
        self.b.call("Emulation.setDeviceMetricsOverride",
                    {"width": 400, "height": 800, "deviceScaleFactor": 1, "mobile": True}, self.session)
        if self.languages:
            agent = self.b.call("Browser.getVersion")["userAgent"]
            self.b.call("Emulation.setUserAgentOverride", {"userAgent": agent, "acceptLanguage": self.languages},
                        self.session)
        self.b.call("Page.navigate", {"url": self.url}, self.session)

    def close_tab(self):
        self.b.call("Target.closeTarget", {"targetId": self.target})

    def eval(self, expr):
        r = self.b.call("Runtime.evaluate", {"expression": expr, "returnByValue": True}, self.session)
        return r.get("result", {}).get("value")

    def state(self):
        return self.eval("window.hlidkaState ? window.hlidkaState() : null")

    def wait(self, test, what, limit=15):
        end = time.time() + limit
        s = None
        while time.time() < end:
            s = self.state()
            if s and test(s):
                return s
            time.sleep(0.1)
        raise AssertionError("phone %s: %s (last state %s)" % (self.context[:6], what, s))

    def type_name(self, name):
        self.eval("document.getElementById('name').focus()")
        self.b.call("Input.insertText", {"text": name}, self.session)
        self.eval("document.getElementById('ok').click()")

    def touch(self, x=200, y=400):
        self.b.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]},
                    self.session)
        self.b.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []}, self.session)
