#!/usr/bin/env python3
"""The browser build beside the desktop build, in one run: the site's size as served and
gzipped, start to first frame, frame times at 540 x 960 on two pinned cores, and memory (the
wasm heap's high-water mark; the desktop process's peak resident size).

    xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/web/web_bench.py [--cores 2,3] [--seconds 10]
        [--scenes redlight,guard_day3] [--site build/web/site] [--binary build/default/app/playground-peril]
        [--gl-calls]

Targets: site <= 6 MB gzipped, first frame <= 2 s, p99 <= 16.7 ms where the desktop meets it."""

import argparse
import gzip
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))

import cdp  # noqa: E402

# Times every animation-frame callback of the page from its first document on: the game's frame
# loop runs in them, so their starts are the frames the player sees.
FRAME_HOOK = """
(() => {
  const raf = window.requestAnimationFrame.bind(window);
  window.__ppFrames = [];
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    cb(t);
    window.__ppFrames.push([start, performance.now()]);
  });
})();
"""


# Counts the WebGL calls of each frame callback by kind, for --gl-calls: what the page pays the
# browser's command buffer for, frame by frame.
GL_HOOK = """
(() => {
  window.__ppGl = {frames: 0, calls: {}};
  const counts = {};
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (!d || typeof d.value !== 'function' || name === 'constructor') continue;
    const f = d.value;
    proto[name] = function (...args) {
      counts[name] = (counts[name] || 0) + 1;
      return f.apply(this, args);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    cb(t);
    if (Object.keys(counts).length) {
      window.__ppGl.frames++;
      for (const k in counts) {
        window.__ppGl.calls[k] = (window.__ppGl.calls[k] || 0) + counts[k];
        delete counts[k];
      }
    }
  });
})();
"""

GL_KINDS = [
    ("draws", ("drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced", "drawRangeElements")),
    ("programs", ("useProgram",)),
    ("tex binds", ("bindTexture",)),
    ("tex uploads", ("texImage2D", "texSubImage2D", "texImage3D", "texSubImage3D", "texStorage2D")),
    ("buf uploads", ("bufferData", "bufferSubData")),
    ("uniforms", None),
    ("gets", None),
]


def gl_summary(gl):
    """Per-frame means of the hooked calls, by kind, and the total."""
    frames = max(1, gl["frames"])
    calls = gl["calls"]
    out = []
    for kind, names in GL_KINDS:
        if kind == "uniforms":
            n = sum(v for k, v in calls.items() if k.startswith("uniform"))
        elif kind == "gets":
            n = sum(v for k, v in calls.items() if k.startswith("get") or k in ("checkFramebufferStatus", "readPixels"))
        else:
            n = sum(calls.get(k, 0) for k in names)
        out.append(f"{kind} {n / frames:.1f}")
    out.append(f"all {sum(calls.values()) / frames:.1f}")
    top = sorted(calls.items(), key=lambda kv: -kv[1])[:40]
    return ", ".join(out) + "\n    " + ", ".join(f"{k} {v / frames:.1f}" for k, v in top)


def percentile(values, p):
    if not values:
        return float("nan")
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100.0 * (len(s) - 1))))]


def site_size(site):
    served = zipped = 0
    for root, _, files in os.walk(site):
        for name in files:
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            served += len(data)
            zipped += len(gzip.compress(data, 9))
    return served, zipped


def idlest_cores(n=2, seconds=1.0):
    """The n cores that were idlest over a moment, as taskset wants them ("3,7")."""
    def sample():
        cores = {}
        with open("/proc/stat") as f:
            for line in f:
                parts = line.split()
                if parts[0].startswith("cpu") and parts[0] != "cpu":
                    values = [int(v) for v in parts[1:]]
                    cores[int(parts[0][3:])] = (values[3] + values[4], sum(values))
        return cores
    a = sample()
    time.sleep(seconds)
    b = sample()
    idle = {c: (b[c][0] - a[c][0]) / max(1, b[c][1] - a[c][1]) for c in a if c in b}
    return ",".join(str(c) for c in sorted(sorted(idle, key=idle.get, reverse=True)[:n]))


def pin(cores):
    return ["taskset", "-c", cores] if cores else []


def desktop_run(binary, cores, scene, seconds):
    """Frame intervals of a window run, start to first frame (a one-frame screenshot run to its
    exit) and the peak resident size."""
    data = tempfile.mkdtemp(prefix="pp-bench-")
    times = os.path.join(data, "frames.txt")
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    run = subprocess.Popen(pin(cores) + [binary, "--scene", scene, "--seed", "7", "--data", data, "--size",
                                         "540x960", "--seconds", str(seconds), "--frame-times", times],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # This child's own peak (taskset execs the game in its place), not the largest child's so far.
    _, status, usage = os.wait4(run.pid, 0)
    run.returncode = os.waitstatus_to_exitcode(status)
    if run.returncode != 0:
        raise SystemExit(f"the desktop run of {scene} failed with {run.returncode}")
    peak = usage.ru_maxrss * 1024
    with open(times) as f:
        rows = [line.split() for line in f.read().splitlines()[1:]]
    intervals = [float(r[0]) for r in rows[2:]]  # the first frames include the start-up
    t0 = time.monotonic()
    subprocess.run(pin(cores) + [binary, "--scene", scene, "--data", data, "--size", "540x960", "--screenshot",
                                 os.path.join(data, "first.png"), "--at", "0"], check=True, env=env,
                   capture_output=True)
    first = time.monotonic() - t0
    return intervals, first, peak


def browser_run(server, cores, scene, seconds, gl_calls=False):
    """Frame intervals in headless Chromium, navigation to the first game frame, and the wasm
    memory's size at the end (it only grows: the heap's high-water mark); with gl_calls, the
    WebGL calls per frame instead of timing (the counting slows every call). A fresh browser each
    time, as a first visit; seconds=0 measures the first frame alone."""
    browser = cdp.Browser(extra_args=(), wrapper=pin(cores))
    try:
        page = browser.new_page(540, 960, 1.0)
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_HOOK})
        if gl_calls:
            page.send("Page.addScriptToEvaluateOnNewDocument", {"source": GL_HOOK})
        page.navigate(server.url(f"index.html?scene={scene}&seed=7"))
        page.wait_for(lambda: page.evaluate("typeof HEAP8 !== 'undefined' && window.__ppFrames.length > 0 &&"
                                            " document.getElementById('cover').classList.contains('hidden')"),
                      60, "the first frame")
        first = page.evaluate("window.__ppFrames[0][1] / 1000")
        if gl_calls:
            page.evaluate("window.__ppGl.frames = 0, window.__ppGl.calls = {}, 0")
        time.sleep(seconds)
        if gl_calls:
            return page.evaluate("window.__ppGl")
        frames = page.evaluate("window.__ppFrames")
        heap = page.evaluate("HEAP8.buffer.byteLength")
        page.close()
    finally:
        browser.close()
    starts = [f[0] for f in frames[2:]]
    intervals = [b - a for a, b in zip(starts, starts[1:])]
    work = [f[1] - f[0] for f in frames[2:]]
    return intervals, work, first, heap


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--site", default=os.path.join(SOURCE, "build", "web", "site"))
    ap.add_argument("--binary", default=os.path.join(SOURCE, "build", "default", "app", "playground-peril"))
    ap.add_argument("--cores", default="idlest",
                    help="the two cores to pin both builds to, A,B (default: the idlest two; '' for none)")
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--scenes", default="boot,redlight,guard_day3")
    ap.add_argument("--first-runs", type=int, default=5,
                    help="fresh browsers per scene for the first frame (its median; min-max beside it)")
    ap.add_argument("--gl-calls", action="store_true",
                    help="count the page's WebGL calls per frame by kind instead of timing frames")
    a = ap.parse_args()

    if a.cores == "idlest":
        a.cores = idlest_cores()
    print(f"cores {a.cores or 'all'}; load average {os.getloadavg()[0]:.1f} over {os.cpu_count()} cores")
    served, zipped = site_size(a.site)
    print(f"site {a.site}: {served / 1e6:.2f} MB served, {zipped / 1e6:.2f} MB gzipped (target <= 6 MB)")
    server = cdp.SiteServer(a.site)
    if a.gl_calls:
        try:
            for scene in a.scenes.split(","):
                print(f"{scene:<12} WebGL calls per frame: {gl_summary(browser_run(server, a.cores, scene, a.seconds, True))}")
        finally:
            server.close()
        return
    print(f"{'scene':<12} {'build':<8} {'first s':>8} {'p50 ms':>8} {'p99 ms':>8} {'work p99':>9} {'memory MB':>10}"
          "  first-frame spread")
    try:
        for scene in a.scenes.split(","):
            d_int, d_first, d_rss = desktop_run(a.binary, a.cores, scene, a.seconds)
            w_int, w_work, w_first, w_heap = browser_run(server, a.cores, scene, a.seconds)
            firsts = [w_first] + [browser_run(server, a.cores, scene, 0)[2] for _ in range(a.first_runs - 1)]
            print(f"{scene:<12} {'desktop':<8} {d_first:>8.2f} {percentile(d_int, 50):>8.2f} "
                  f"{percentile(d_int, 99):>8.2f} {'':>9} {d_rss / 1e6:>10.1f}")
            print(f"{'':<12} {'browser':<8} {percentile(firsts, 50):>8.2f} {percentile(w_int, 50):>8.2f} "
                  f"{percentile(w_int, 99):>8.2f} {percentile(w_work, 99):>9.2f} {w_heap / 1e6:>10.1f}"
                  f"  {min(firsts):.2f}-{max(firsts):.2f} over {len(firsts)}")
    finally:
        server.close()
    print("first: desktop from start to the exit of a one-frame run; browser from navigation to the end of the"
          " first game frame, the median of --first-runs fresh browsers. memory: desktop peak resident size; browser wasm heap high-water mark."
          " work: the page's frame callback alone.")


if __name__ == "__main__":
    main()
