"""What the browser tests share: the site and the native program they compare it with, a
browser per test class, native runs, and trace lines."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cdp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
SITE = os.environ.get("PP_WEB_SITE", os.path.join(SOURCE, "build", "web", "site"))
GAME = os.environ.get("PP_GAME_BINARY", os.path.join(SOURCE, "build", "default", "app", "playground-peril"))
SCRIPTS = os.path.join(HERE, "scripts")

# Whether IndexedDB holds the settings store as the page's folder has it now.
STORE_COPIED = """new Promise((resolve) => {
  const path = '/data/settings.sqlite3';
  const open = indexedDB.open('/data');
  open.onerror = () => resolve(false);
  open.onsuccess = () => {
    const db = open.result;
    const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get(path);
    get.onsuccess = () => {
      db.close();
      resolve(!!get.result && get.result.timestamp.getTime() === FS.stat(path).mtime.getTime());
    };
    get.onerror = () => { db.close(); resolve(false); };
  };
})"""

TRACE_LINE = re.compile(r"^\[(\d+\.\d{3})\] (.*)$")


def trace_lines(lines):
    """The trace lines of a run's output, as (seconds, text)."""
    out = []
    for line in lines:
        m = TRACE_LINE.match(line)
        if m:
            out.append((float(m.group(1)), m.group(2)))
    return out


def events(lines):
    """Its game events: scenes, sounds and the rest of the "#" lines, times included."""
    return [f"[{t:.3f}] {text}" for t, text in trace_lines(lines) if text.startswith("# ")]


def run_native(args, timeout=300):
    """The native program with a fresh data folder, run where t/ is the scripts' folder as it is
    beside the page: (status, output lines, stderr)."""
    data = tempfile.mkdtemp(prefix="pp-native-")
    try:
        os.symlink(SCRIPTS, os.path.join(data, "t"))
        env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
        p = subprocess.run([GAME, "--data", os.path.join(data, "store")] + list(args), capture_output=True,
                           text=True, timeout=timeout, env=env, cwd=data)
        return p.returncode, (p.stdout + p.stderr).splitlines(), p.stderr
    finally:
        shutil.rmtree(data, ignore_errors=True)


class BrowserTest(unittest.TestCase):
    """A served site (scripts beside it under t/) and one headless Chromium per class."""

    viewport = (540, 960, 1.0)
    browser_options = {}

    @classmethod
    def setUpClass(cls):
        cls.server = cdp.SiteServer(SITE, {"/t/": SCRIPTS})
        try:
            cls.browser = cdp.Browser(**cls.browser_options)
        except Exception:
            cls.server.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def setUp(self):
        w, h, scale = self.viewport
        self.page = self.browser.new_page(w, h, scale)

    def tearDown(self):
        self.page.close()

    def open_game(self, query="", timeout=60):
        """Opens the page with a query and waits for its first scene line (trace=1 is added)."""
        q = "trace=1" + ("&" + query if query else "")
        self.page.navigate(self.server.url("index.html?" + q), timeout)
        self.page.wait_console("# scene ", timeout)

    def game_events(self):
        return events(self.page.lines())

    def assert_no_errors(self):
        self.assertEqual(self.page.exceptions, [])
        # Warnings go to the error console too; only errors count.
        errors = [t for _, t in self.page.console if " ERROR " in t or t.startswith("playground-peril: ")]
        self.assertEqual(errors, [])
        # The browser's own complaints: a WebGL call it refused, a file the page could not load
        # (the page's icon included).
        complaints = [t for _, level, t in self.page.browser_log if "WebGL" in t or level == "error"]
        self.assertEqual(complaints, [])
