"""The page itself: it loads, draws its first frame at the device's pixel ratio, and an address
the game cannot run shows the command line's one-line error instead of half a game."""

import time
import unittest

import common
import picture


class FirstFrame(common.BrowserTest):
    def test_the_boot_scene_draws_on_a_phone_screen(self):
        for scale in (1.0, 2.0):
            with self.subTest(device_pixel_ratio=scale):
                self.page.set_viewport(540, 960, scale)
                self.open_game("seed=7")
                self.page.wait_for(lambda: self.page.evaluate(
                    "document.getElementById('cover').classList.contains('hidden')"), 30, "the cover to go")
                time.sleep(1.0)
                size = self.page.evaluate("[canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]")
                self.assertEqual(size, [int(540 * scale), int(960 * scale), 540, 960])
                pic = picture.decode_png(self.page.screenshot(0.25))
                self.assertGreater(picture.distinct_colours(pic, 2), 12, "a blank canvas")
                self.assertIn("[0.000] # scene 0 boot", self.page.lines())
                self.assert_no_errors()

    def test_a_world_drawn_small_and_scaled_up_keeps_the_picture(self):
        pictures = []
        # The intro closed by the script; both runs pause at the same moment of the game and
        # hold that picture (the world under the pause menu's veil).
        base = "scene=redlight&seed=3&input=t/redlight_pause.txt"
        for query in (base, base + "&render-scale=0.5"):
            self.open_game(query)
            time.sleep(6.0)
            pictures.append(picture.decode_png(self.page.screenshot(0.5)))
            self.assert_no_errors()
        self.assertGreater(picture.distinct_colours(pictures[1], 2), 12, "a blank canvas")
        self.assertLess(picture.layout_difference(pictures[0], pictures[1]), 0.05)

    def test_the_page_has_the_games_icon(self):
        self.open_game("seed=7")
        time.sleep(1.0)
        icon = self.page.evaluate("(async () => { const link = document.querySelector('link[rel=icon]');"
                                  " const r = await fetch(link.href); return [r.status, (await r.text()).includes('<svg')]; })()",
                                  await_promise=True)
        self.assertEqual(icon, [200, True])
        asked = self.page.evaluate("performance.getEntriesByType('resource').map(e => e.name)"
                                   ".filter(n => n.endsWith('/favicon.ico'))")
        self.assertEqual(asked, [])
        self.assert_no_errors()

    def test_the_page_does_not_scroll_or_zoom(self):
        self.open_game("seed=7")
        scroll = self.page.evaluate(
            "[document.documentElement.scrollHeight <= innerHeight, getComputedStyle(canvas).touchAction,"
            " document.querySelector('meta[name=viewport]').content.includes('user-scalable=no')]")
        self.assertEqual(scroll, [True, "none", True])


# A query and the command line that means the same; both must fail alike, before any scene.
BAD_ADDRESSES = [
    ("scene=nowhere", ["--scene", "nowhere"]),
    ("seed=seven", ["--seed", "seven"]),
    ("fps=0", ["--fps", "0"]),
    ("bogus=1", ["--bogus", "1"]),
    ("set=level", ["--set", "level"]),
    ("input=t/no_such_script.txt", ["--input", "t/no_such_script.txt"]),
    ("input=t/bad_script.txt", ["--input", "t/bad_script.txt"]),
]


class BadAddress(common.BrowserTest):
    def test_each_bad_address_shows_the_command_lines_error(self):
        for query, args in BAD_ADDRESSES:
            with self.subTest(query=query):
                status, _, err = common.run_native(["--headless", "--seconds", "1"] + args)
                self.assertEqual(status, 2, err)
                native = err.strip().splitlines()[0]
                self.page.navigate(self.server.url("index.html?trace=1&" + query))
                at = self.page.wait_console("playground-peril: ", 30)
                self.assertEqual(self.page.console[at], ("error", native))
                self.page.wait_for(lambda: native in self.page.evaluate("document.body.innerText"), 10,
                                   "the error on the page")
                time.sleep(0.5)
                self.assertFalse([t for t in self.page.lines() if "# scene" in t], "a scene started anyway")


class NoWebGL2(common.BrowserTest):
    browser_options = {"extra_args": ("--disable-webgl2",)}

    def test_a_browser_without_webgl2_gets_one_plain_sentence(self):
        self.page.navigate(self.server.url("index.html?trace=1&seed=7"))
        sentence = "This browser cannot run Playground Peril: it needs WebAssembly and WebGL 2."
        self.page.wait_for(lambda: self.page.evaluate("document.getElementById('status').textContent") == sentence,
                           60, "the sentence")
        self.assertTrue(self.page.evaluate("!document.getElementById('cover').classList.contains('hidden')"))
        self.assertFalse([t for t in self.page.lines() if "# scene" in t], "a scene started anyway")


if __name__ == "__main__":
    unittest.main(verbosity=2)
