"""Whole levels through the page's address: a scripted red light wins with the same game events
as the native headless run, the level it leads on to is the one a reload comes back to, and
scripted runs of other levels give their native runs' events too."""

import unittest

import common

SCRIPT = "redlight_careful.txt"

ARGS = ["--scene", "redlight", "--seed", "3", "--seconds", "49", "--input", "t/" + SCRIPT]


class RedLight(common.BrowserTest):
    def test_a_scripted_win_plays_as_natively_and_its_next_level_survives_a_reload(self):
        status, native_out, err = common.run_native(["--headless", "--trace"] + ARGS)
        self.assertEqual(status, 0, err)
        native = common.events(native_out)
        self.assertIn("[39.600] # sound win 1.00", native)
        self.assertIn("[47.500] # scene 2 kickfight", native)

        self.open_game(f"scene=redlight&seed=3&seconds=49&input=t/{SCRIPT}")
        self.page.wait_console("# scene 2 kickfight", 150)
        web = common.events(self.page.lines())
        web = web[:[e.endswith("# scene 2 kickfight") for e in web].index(True) + 1]
        with self.subTest("the same game events at the same times"):
            self.assertEqual(web, native[:len(web)])
        self.assertTrue(any(e.endswith("# sound win 1.00") for e in web), "the level was not won")
        self.assert_no_errors()

        # Next level stored the new level; a fresh start goes to it after the boot. The page
        # copies the store to IndexedDB a moment after the write: wait for the copy to match.
        self.page.wait_for(lambda: self.page.evaluate(common.STORE_COPIED, await_promise=True), 30,
                           "the store's copy in IndexedDB")
        # The boot's interstitial holds the game until closed: the script closes it.
        self.page.navigate(self.server.url("index.html?trace=1&seed=3&seconds=20&input=t/close_ad.txt"))
        self.page.wait_console("# scene 0 boot", 60)
        self.page.wait_console("# scene 2 kickfight", 60)
        self.assertFalse([t for t in self.page.lines() if "# scene 1 redlight" in t])


# Scripted runs with physics, crowds and shots: every game event at the same time as natively.
RUNS = [
    ("kickfight", "kickfight_hit_and_run.txt", 25),
    ("redlight", "redlight_crowd.txt", 30),
    ("guard_day1", "guard_shots.txt", 20),
]


class SameEvents(common.BrowserTest):
    def test_scripted_runs_give_the_native_runs_events(self):
        for scene, script, seconds in RUNS:
            with self.subTest(scene=scene):
                query = f"scene={scene}&seed=5&seconds={seconds}&input=t/{script}"
                status, out, err = common.run_native(["--headless", "--trace", "--scene", scene, "--seed", "5",
                                                      "--seconds", str(seconds), "--input", "t/" + script])
                self.assertEqual(status, 0, err)
                native = common.events(out)
                self.assertGreater(len(native), 5)
                self.open_game(query)
                self.page.wait_console("exit status", seconds * 4 + 60)
                self.assertEqual(common.events(self.page.lines()), native)
                self.assert_no_errors()


if __name__ == "__main__":
    unittest.main(verbosity=2)
