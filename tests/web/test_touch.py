"""Fingers through the DevTools protocol reach the game as a phone's do: a tap presses a button,
a held drag is the on-screen stick; a mouse click still presses buttons too."""

import time
import unittest

import common

# The intro's Okay button, in the 540 x 960 page (the desktop window shows it there as well).
OKAY = (270, 628)


class Touch(common.BrowserTest):
    def start_redlight(self):
        self.open_game("scene=redlight&seed=3")
        time.sleep(1.0)
        self.assertFalse(self.has("# sound enem"), "the level started before Okay")

    def has(self, text):
        return any(text in line for line in self.page.lines())

    def test_a_tap_presses_okay_and_a_held_drag_runs_into_the_red_light(self):
        self.start_redlight()
        x, y = OKAY
        self.page.touch("touchStart", [(x, y, 1)])
        time.sleep(0.1)
        self.page.touch("touchEnd", [])
        self.page.wait_console("# sound enem", 5)
        # A thumb down low, pushed up and held: the runner runs and is still running on red.
        self.page.touch("touchStart", [(270, 820, 2)])
        for step in range(1, 6):
            time.sleep(0.05)
            self.page.touch("touchMove", [(270, 820 - 24 * step, 2)])
        red = self.page.wait_console("# sound red", 15)
        self.page.wait_console("# sound lose", 5, start=red)
        self.page.touch("touchEnd", [])
        self.assert_no_errors()

    def test_standing_still_through_the_red_light_is_not_caught(self):
        # The other half of the check above: without the drag the runner is never shot.
        self.start_redlight()
        self.page.touch("touchStart", [(OKAY[0], OKAY[1], 1)])
        time.sleep(0.1)
        self.page.touch("touchEnd", [])
        red = self.page.wait_console("# sound red", 15)
        time.sleep(2.0)
        self.assertFalse(any("# sound lose" in t for t in self.page.lines()[red:]))

    def test_a_mouse_click_presses_okay(self):
        self.start_redlight()
        self.page.mouse("mouseMoved", *OKAY)
        self.page.mouse("mousePressed", *OKAY)
        time.sleep(0.1)
        self.page.mouse("mouseReleased", *OKAY)
        self.page.wait_console("# sound enem", 5)


if __name__ == "__main__":
    unittest.main(verbosity=2)
