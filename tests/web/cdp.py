"""A small DevTools-protocol driver for headless Chromium: serves a folder on a loopback port,
opens pages, gathers their console lines, sends touches, mouse and keys, sets a phone-sized
viewport and takes screenshots. Only Python's standard library and python3-websocket."""

import functools
import http.server
import json
import os
import queue
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time

import websocket


class DriverError(RuntimeError):
    pass


def find_chromium():
    """The browser named by PP_CHROMIUM, else the first of Debian's names on PATH."""
    named = os.environ.get("PP_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise DriverError("no Chromium found: install Debian's chromium or set PP_CHROMIUM")


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    overlays = {}  # address prefix -> folder, served beside the site
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".txt": "text/plain",
    }

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        for prefix, folder in self.overlays.items():
            if clean.startswith(prefix):
                rest = clean[len(prefix):]
                parts = [p for p in rest.split("/") if p and p not in (".", "..")]
                return os.path.join(folder, *parts)
        return super().translate_path(path)

    def end_headers(self):
        # Every load fetches the build as it is now.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class SiteServer:
    """Serves `root` on 127.0.0.1 at a free port; `url(path)` gives an address on it."""

    def __init__(self, root, overlays=None):
        if not os.path.isfile(os.path.join(root, "index.html")):
            raise DriverError(f"no site at {root}: build it first (cmake --build --preset web)")
        handler_class = type("Handler", (_QuietHandler,), {"overlays": dict(overlays or {})})
        handler = functools.partial(handler_class, directory=root)
        self.httpd = _Server(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path.lstrip('/')}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with a fresh profile, driven over its DevTools socket."""

    def __init__(self, chromium=None, extra_args=(), wrapper=(), sound_needs_gesture=False):
        self.profile = tempfile.mkdtemp(prefix="pp-chromium-")
        args = list(wrapper) + [
            chromium or find_chromium(),
            "--headless=new",
            "--use-gl=angle",
            "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-default-apps",
            "--disable-extensions",
            "--no-first-run",
            "--no-default-browser-check",
            # Muted at the output: the page's sound graph still runs.
            "--mute-audio",
            f"--user-data-dir={self.profile}",
            "--remote-debugging-port=0",
            "--remote-allow-origins=*",
            "--window-size=540,960",
        ]
        if not sound_needs_gesture:
            args.append("--autoplay-policy=no-user-gesture-required")
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.extend(extra_args)
        args.append("about:blank")
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self._next_id = 0
        self._lock = threading.Lock()
        self._waiting = {}
        self._sessions = {}
        self.ws = None
        try:
            self._connect()
        except Exception:
            self.close()
            raise

    def _connect(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None:
                raise DriverError(f"chromium exited with {self.proc.returncode}: {self.tail_log()}")
            if time.monotonic() > deadline:
                raise DriverError("chromium did not open its DevTools port")
            time.sleep(0.05)
        time.sleep(0.05)
        with open(port_file) as f:
            port, path = f.read().split("\n")[:2]
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=None,
                                              suppress_origin=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def tail_log(self):
        try:
            with open(os.path.join(self.profile, "chromium.log"), "rb") as f:
                return f.read()[-2000:].decode(errors="replace")
        except OSError:
            return ""

    def _read(self):
        while True:
            try:
                raw = self.ws.recv()
            except Exception:
                for w in list(self._waiting.values()):
                    w.put({"error": {"message": "the DevTools connection closed"}})
                return
            if not raw:
                continue
            msg = json.loads(raw)
            if "id" in msg:
                w = self._waiting.pop(msg["id"], None)
                if w:
                    w.put(msg)
            else:
                page = self._sessions.get(msg.get("sessionId"))
                if page:
                    page._event(msg["method"], msg.get("params", {}))

    def send(self, method, params=None, session=None, timeout=60):
        with self._lock:
            self._next_id += 1
            mid = self._next_id
            box = queue.Queue()
            self._waiting[mid] = box
            msg = {"id": mid, "method": method, "params": params or {}}
            if session:
                msg["sessionId"] = session
            self.ws.send(json.dumps(msg))
        try:
            reply = box.get(timeout=timeout)
        except queue.Empty:
            self._waiting.pop(mid, None)
            raise DriverError(f"{method} had no answer in {timeout} s") from None
        if "error" in reply:
            raise DriverError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def new_page(self, width=540, height=960, scale=1.0, mobile=True):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        self._sessions[session] = page
        page.send("Page.enable")
        page.send("Runtime.enable")
        page.send("Log.enable")
        page.set_viewport(width, height, scale, mobile)
        return page

    def close(self):
        try:
            if self.ws:
                try:
                    self.send("Browser.close", timeout=5)
                except DriverError:
                    pass
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                try:
                    self.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    """A tab: its console lines in order, its load events, and the input it can be sent."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self.console = []  # (type, text) in the order the page printed them
        self.exceptions = []
        self.browser_log = []  # (source, level, text)
        self._cond = threading.Condition()
        self._loads = 0

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def _event(self, method, params):
        with self._cond:
            if method == "Runtime.consoleAPICalled":
                text = " ".join(_arg_text(a) for a in params.get("args", []))
                self.console.append((params.get("type", "log"), text))
            elif method == "Runtime.exceptionThrown":
                d = params.get("exceptionDetails", {})
                self.exceptions.append(d.get("exception", {}).get("description") or d.get("text", ""))
            elif method == "Log.entryAdded":
                # The browser's own messages: WebGL errors, refused requests, violations.
                entry = params.get("entry", {})
                self.browser_log.append((entry.get("source", ""), entry.get("level", ""),
                                         entry.get("text", "") + (" " + entry["url"] if entry.get("url") else "")))
            elif method == "Page.loadEventFired":
                self._loads += 1
            self._cond.notify_all()

    def wait_for(self, predicate, timeout=60, what="the page"):
        """Waits until predicate() holds (checked on every event and every 50 ms)."""
        deadline = time.monotonic() + timeout
        while True:
            # Not under the lock: a predicate may ask the page, whose answer the reader brings.
            value = predicate()
            if value:
                return value
            left = deadline - time.monotonic()
            if left <= 0:
                raise DriverError(f"timed out after {timeout} s waiting for {what}; console: "
                                  + repr(self.console[-10:]) + "; exceptions: " + repr(self.exceptions[-3:]))
            with self._cond:
                self._cond.wait(min(left, 0.05))

    def wait_console(self, pattern, timeout=60, start=0):
        """The index of the first console line from `start` on that contains `pattern`."""
        def found():
            for i in range(start, len(self.console)):
                if pattern in self.console[i][1]:
                    return i + 1
            return 0
        return self.wait_for(found, timeout, f"a console line with {pattern!r}") - 1

    def lines(self):
        return [text for _, text in self.console]

    def navigate(self, url, timeout=60):
        loads = self._loads
        with self._cond:
            self.console.clear()
            self.exceptions.clear()
            self.browser_log.clear()
        reply = self.send("Page.navigate", {"url": url})
        if reply.get("errorText"):
            raise DriverError(f"cannot open {url}: {reply['errorText']}")
        self.wait_for(lambda: self._loads > loads, timeout, f"{url} to load")

    def reload(self, timeout=60):
        loads = self._loads
        with self._cond:
            self.console.clear()
            self.exceptions.clear()
            self.browser_log.clear()
        self.send("Page.reload", {"ignoreCache": True})
        self.wait_for(lambda: self._loads > loads, timeout, "the reload")

    def evaluate(self, expression, await_promise=False):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                            "awaitPromise": await_promise})
        if "exceptionDetails" in r:
            raise DriverError(f"{expression!r} threw: {r['exceptionDetails'].get('text')}")
        return r.get("result", {}).get("value")

    def set_viewport(self, width, height, scale=1.0, mobile=True):
        self.width, self.height = width, height
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def screenshot(self, scale=1.0):
        """The page as PNG bytes, optionally scaled down (a coarse picture decodes fast)."""
        params = {"format": "png"}
        if scale != 1.0:
            params["clip"] = {"x": 0, "y": 0, "width": self.width, "height": self.height, "scale": scale}
        import base64
        return base64.b64decode(self.send("Page.captureScreenshot", params)["data"])

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y, id)] in CSS pixels."""
        self.send("Input.dispatchTouchEvent", {
            "type": kind,
            "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                            for x, y, i in points],
        })

    def mouse(self, kind, x, y, button="left"):
        """kind: mousePressed, mouseReleased, mouseMoved."""
        params = {"type": kind, "x": x, "y": y, "button": button if kind != "mouseMoved" else "none",
                  "clickCount": 1 if kind != "mouseMoved" else 0}
        if kind == "mouseMoved":
            params["buttons"] = 0
        self.send("Input.dispatchMouseEvent", params)

    def key(self, kind, key, code, key_code):
        """kind: keyDown or keyUp; e.g. key("keyDown", "Escape", "Escape", 27)."""
        self.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                             "windowsVirtualKeyCode": key_code})

    def close(self):
        try:
            self.browser.send("Target.closeTarget", {"targetId": self.target}, timeout=10)
        except DriverError:
            pass
        self.browser._sessions.pop(self.session, None)


def _arg_text(arg):
    if "value" in arg:
        v = arg["value"]
        return v if isinstance(v, str) else json.dumps(v)
    return arg.get("description") or arg.get("unserializableValue") or ""
