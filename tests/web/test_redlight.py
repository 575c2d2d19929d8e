"""A whole level through the page's address: the scripted run wins with the same game events as
the native headless run, and the level it leads on to is the one a reload comes back to."""

import time
import unittest

import common

SCRIPT = "redlight_careful.txt"
ARGS = ["--scene", "redlight", "--seed", "3", "--seconds", "49", "--input", "t/" + SCRIPT]


class RedLight(common.BrowserTest):
    def test_a_scripted_win_plays_as_natively_and_its_next_level_survives_a_reload(self):
        status, native_out, err = common.run_native(["--headless", "--trace"] + ARGS)
        self.assertEqual(status, 0, err)
        native = common.events(native_out)
        self.assertIn("[39.667] # sound win 1.00", native)
        self.assertIn("[47.500] # scene 2 kickfight", native)

        self.open_game(f"scene=redlight&seed=3&seconds=49&input=t/{SCRIPT}")
        self.page.wait_console("# scene 2 kickfight", 150)
        web = common.events(self.page.lines())
        web = web[:[e.endswith("# scene 2 kickfight") for e in web].index(True) + 1]
        with self.subTest("the same game events at the same times"):
            self.assertEqual(web, native[:len(web)])
        self.assertTrue(any(e.endswith("# sound win 1.00") for e in web), "the level was not won")
        self.assert_no_errors()

        # Next level stored the new level; a fresh start goes to it after the boot. (The copy to
        # IndexedDB follows the store's write by a moment.)
        time.sleep(2.0)
        self.page.navigate(self.server.url("index.html?trace=1&seed=3"))
        self.page.wait_console("# scene 0 boot", 60)
        self.page.wait_console("# scene 2 kickfight", 60)
        self.assertFalse([t for t in self.page.lines() if "# scene 1 redlight" in t])


if __name__ == "__main__":
    unittest.main(verbosity=2)
