"""Progress in the browser's storage: a write the game made survives the page being left at the
very moment of the write, and a browser that refuses storage still plays and says so once."""

import time
import unittest

import common

# Leaves the page in the same task as the game's first write to its store, before any answer
# from IndexedDB could come back: the write must already be on its way there.
LEAVE_AT_FIRST_WRITE = """
(() => {
  const next = %r;
  let module;
  Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set: (m) => {
    module = m;
    let persist;
    Object.defineProperty(m, 'ppPersist', {configurable: true, set: (f) => { persist = f; }, get: () => () => {
      persist();
      if (location.search.includes('set=level')) {
        location.replace(next);
      }
    }});
  }});
})();
"""
NOT_KEPT = "This browser is not keeping saved progress"
# The boot's interstitial closed by the script, the boot goes on to the stored level.
AFTER_BOOT = "index.html?trace=1&seed=3&seconds=20&input=t/close_ad.txt"


class KeptThroughAnAbruptEnd(common.BrowserTest):
    def left(self):
        try:
            return self.page.evaluate("location.search.includes('close_ad')")
        except common.cdp.DriverError:
            return False  # on its way

    def test_a_write_followed_at_once_by_leaving_the_page_is_there_on_return(self):
        self.page.send("Page.addScriptToEvaluateOnNewDocument",
                       {"source": LEAVE_AT_FIRST_WRITE % self.server.url(AFTER_BOOT)})
        # A first visit sets the game up and stores it (on a first start the game starts over).
        self.open_game("seed=3")
        self.page.wait_for(lambda: self.page.evaluate(common.STORE_COPIED, await_promise=True), 30,
                           "the store's copy in IndexedDB")
        # Level 3 is the glass bridge (scene 4); without it the boot leads on to red light. The
        # write comes before the first scene: the page is left before it.
        self.page.navigate(self.server.url("index.html?trace=1&seed=3&set=level=3"))
        self.page.wait_for(self.left, 60, "the page to be left")
        at = self.page.wait_console("# scene 0 boot", 60)
        led = self.page.wait_for(lambda: next((t for t in self.page.lines()[at:] if "# scene 4" in t or "# scene 1" in t),
                                              None), 120, "the scene after the boot")
        self.assertIn("# scene 4 glassbridge", led)
        self.assertFalse([t for t in self.page.lines() if NOT_KEPT in t])


class StorageRefused(common.BrowserTest):
    """Private modes without IndexedDB, and a full quota: the game plays, says it once."""

    def assert_plays_and_says_once(self):
        self.page.wait_console("# scene 0 boot", 60)
        self.page.wait_console(NOT_KEPT, 30)
        # More writes (the boot's own, the level's) do not say it again. A scripted run steps the
        # fixed frame time, so the level comes after as many frames, however slow they are.
        self.page.wait_console("# scene 1 redlight", 120)
        self.page.wait_console("stored level", 30)
        time.sleep(0.5)
        said = [t for t in self.page.lines() if NOT_KEPT in t]
        self.assertEqual(len(said), 1, said)
        self.assertIn(NOT_KEPT, self.page.evaluate("document.getElementById('notice').textContent"))
        self.assertEqual(self.page.exceptions, [])

    def test_no_indexeddb(self):
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {
            "source": "Object.defineProperty(window, 'indexedDB', {configurable: true, value: undefined});"})
        self.page.navigate(self.server.url(AFTER_BOOT + "&set=level=0"))
        self.assert_plays_and_says_once()

    def test_no_room_for_the_store(self):
        origin = self.server.url("").rstrip("/")
        # A quota of 0 means none set: one byte is room for nothing.
        self.page.send("Storage.overrideQuotaForOrigin", {"origin": origin, "quotaSize": 1})
        try:
            self.page.navigate(self.server.url(AFTER_BOOT + "&set=level=0"))
            self.assert_plays_and_says_once()
        finally:
            self.page.send("Storage.overrideQuotaForOrigin", {"origin": origin})


if __name__ == "__main__":
    unittest.main(verbosity=2)
