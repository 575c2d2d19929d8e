"""Every scene in the browser looks as on the desktop: not blank, and the same coarse layout
(a grid of mean colours) as the desktop window's screenshot at the same seed and moment."""

import os
import subprocess
import tempfile
import time
import unittest

import common
import picture

SCENES = ["boot", "redlight", "kickfight", "tugofwar", "glassbridge", "dalgona", "marbles", "finalduel",
          "guard_day1", "guard_day2", "guard_day3"]
AT = 2.5


def desktop_screenshot(scene, path):
    data = tempfile.mkdtemp(prefix="pp-shot-")
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    p = subprocess.run([common.GAME, "--scene", scene, "--seed", "7", "--data", data, "--screenshot", path,
                        "--at", str(AT), "--seconds", str(AT + 1)], capture_output=True, text=True, env=env,
                       timeout=120)
    if p.returncode != 0:
        raise AssertionError(f"the desktop screenshot of {scene} failed ({p.returncode}): {p.stderr}"
                             " (the browser tests run under xvfb-run)")
    with open(path, "rb") as f:
        return picture.decode_png(f.read())


class SceneLayout(common.BrowserTest):
    def test_every_scene_matches_the_desktop_layout(self):
        out = os.environ.get("PP_TEST_PICTURES")
        with tempfile.TemporaryDirectory() as tmp:
            for scene in SCENES:
                with self.subTest(scene=scene):
                    desk = desktop_screenshot(scene, os.path.join(tmp, scene + ".png"))
                    self.open_game(f"scene={scene}&seed=7")
                    start = time.monotonic()
                    # The trace's times are the game's; the page runs in real time.
                    time.sleep(max(0.0, AT - (time.monotonic() - start)))
                    png = self.page.screenshot(0.5)
                    if out:
                        with open(os.path.join(out, f"web_{scene}.png"), "wb") as f:
                            f.write(png)
                    web = picture.decode_png(png)
                    self.assertGreater(picture.distinct_colours(web, 2), 12, "blank")
                    off = picture.layout_difference(desk, web)
                    self.assertLess(off, 0.15, f"{off:.0%} of the layout's cells differ from the desktop's")
                    self.assert_no_errors()


if __name__ == "__main__":
    unittest.main(verbosity=2)
