"""Sound in the browser, listened to: what the game sends to the page's speakers, tapped where
it reaches the sound context's output. Silent until the first touch (the browser's rule), heard
after it, silent behind a hidden tab and heard again when it is back, and silent with the pause
menu's sound off or its volume at 0 while the game's sounds still play."""

import time
import unittest

import common

# Every node the page connects to a sound context's output is also fed to a listener that keeps
# the loudest sample it got and how many it got: a browser whose output pulls no samples shows
# as no samples at all, not as silence.
LISTEN = """
(() => {
  const heard = {peak: 0, samples: 0, contexts: []};
  window.__ppHeard = heard;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) {
      const context = target.context;
      if (!context.__ppListener) {
        const listener = context.createScriptProcessor(2048, 2, 2);
        listener.onaudioprocess = (e) => {
          for (let c = 0; c < e.inputBuffer.numberOfChannels; ++c) {
            const data = e.inputBuffer.getChannelData(c);
            for (let i = 0; i < data.length; ++i) {
              heard.peak = Math.max(heard.peak, Math.abs(data[i]));
            }
          }
          heard.samples += e.inputBuffer.length;
        };
        connect.call(listener, target);
        context.__ppListener = listener;
        heard.contexts.push(context);
      }
      connect.call(this, context.__ppListener);
    }
    return result;
  };
})();
"""
# The intro's Okay button in the 540 x 960 page: it starts the level, with its sounds. The pause
# menu's Resume button, under which a hidden tab leaves the game.
OKAY = (270, 628)
RESUME = (270, 670)
HEARD = 0.02  # a clip at the game's quietest is well above this
SILENT = 1e-4


class Sound(common.BrowserTest):
    browser_options = {"sound_needs_gesture": True}

    def setUp(self):
        super().setUp()
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": LISTEN})

    def listen(self, seconds):
        """(loudest sample, samples heard, the contexts' states) over the next `seconds`."""
        self.page.evaluate("(() => { window.__ppHeard.peak = 0; window.__ppHeard.samples = 0; })()")
        time.sleep(seconds)
        return self.page.evaluate("[window.__ppHeard.peak, window.__ppHeard.samples,"
                                  " window.__ppHeard.contexts.map(c => c.state)]")

    def sounds_played(self):
        return [t for t in self.page.lines() if "# sound " in t]

    def tap(self, at):
        self.page.touch("touchStart", [(*at, 1)])
        time.sleep(0.1)
        self.page.touch("touchEnd", [])

    def start_level(self, query=""):
        self.open_game("scene=redlight&seed=3" + query)
        time.sleep(1.0)
        self.tap(OKAY)
        self.page.wait_console("# sound enem", 10)

    def test_heard_after_the_first_touch_and_not_behind_a_hidden_tab(self):
        self.open_game("scene=redlight&seed=3")
        peak, _, states = self.listen(1.0)
        self.assertEqual(states, ["suspended"], "the game made no sound context, or it ran unasked")
        self.assertEqual(peak, 0.0)

        self.tap(OKAY)
        self.page.wait_console("# sound enem", 10)
        peak, samples, states = self.listen(2.0)
        self.assertEqual(states, ["running"])
        self.assertGreater(samples, 0, "the browser pulled no samples")
        self.assertGreater(peak, HEARD, "the level's sounds were not heard")

        other = self.browser.new_page()
        try:
            self.browser.send("Target.activateTarget", {"targetId": other.target})
            self.page.wait_for(lambda: self.page.evaluate("document.visibilityState") == "hidden", 10, "a hidden tab")
            time.sleep(0.5)  # what was sounding fades out
            peak, samples, _ = self.listen(2.0)
            self.assertGreater(samples, 0, "the browser pulled no samples behind the hidden tab")
            self.assertLess(peak, SILENT, "sound went on behind a hidden tab")
        finally:
            other.close()
        self.browser.send("Target.activateTarget", {"targetId": self.page.target})
        self.page.wait_for(lambda: self.page.evaluate("document.visibilityState") == "visible", 10, "the tab back")
        # The game waits under its pause menu, as after a lost focus.
        time.sleep(0.5)
        played = len(self.sounds_played())
        self.tap(RESUME)
        peak, samples, states = self.listen(3.0)
        self.assertGreater(len(self.sounds_played()), played, "the level did not go on")
        self.assertEqual(states, ["running"])
        self.assertGreater(peak, HEARD, "no sound once the tab was back")
        self.assert_no_errors()

    def test_sound_off_or_volume_0_is_silent_while_the_sounds_play(self):
        for setting in ("pp.settings.sound=0", "pp.settings.volume=0"):
            with self.subTest(setting=setting):
                self.start_level("&set=" + setting)
                played = len(self.sounds_played())
                peak, samples, states = self.listen(2.0)
                self.assertGreater(len(self.sounds_played()), played, "no sounds played to be silenced")
                self.assertEqual(states, ["running"])
                self.assertGreater(samples, 0, "the browser pulled no samples")
                self.assertLess(peak, SILENT)
                self.assert_no_errors()

    def test_half_volume_is_quieter(self):
        peaks = {}
        for volume in (100, 25):
            self.start_level(f"&set=pp.settings.volume={volume}")
            peaks[volume], _, _ = self.listen(3.0)
        self.assertGreater(peaks[25], HEARD / 4)
        self.assertLess(peaks[25], 0.5 * peaks[100], peaks)


if __name__ == "__main__":
    unittest.main(verbosity=2)
