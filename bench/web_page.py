#!/usr/bin/python3
"""Measures the web page: its weight, the time from load to the first picture, the CPU of the
browser's renderer over the animation against a plain <canvas> page that does nothing and
one that only draws (a new 320x200 picture at the animation's rate, on a timer at the retrace
rate), and memory. Nothing is asserted; the figures go into bench/README.md.

    bench/web_page.py [--page build-web/page] [--single build-web/glimmerhold.html] [--runs 1]

The page is served from 127.0.0.1 by Python's http.server and played in Debian's chromium,
headless, through chromedriver. CPU is utime + stime of the page's renderer processes
(--type=renderer; headless chromium's own user interface left out) from /proc/PID/stat, over the animation (from the first frame the page logs to
the last), and over the same length of wall time for the idle page. Both pages are polled the
same way (one small script a tenth of a second), so the cost of watching is in both figures.
Memory: the renderer's VmHWM and VmRSS, and the program's WebAssembly memory.
"""
import argparse
import gzip
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import chromium  # noqa: E402  (beside the browser test, which drives chromium the same way)

IDLE_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>idle</title><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#000"><canvas id="canvas" width="720" height="400"></canvas>
<script>window.idleLoaded = performance.now();</script></body></html>
"""
# The cost of drawing alone: a timer at the machine's retrace rate, and at every seventh (the
# animation's frame interval) a new 320x200 picture put on the canvas the way the page puts one,
# with the canvas shown scaled at 4:3 to the size the show's canvas had (?w=&h=).
DRAW_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>draw</title><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#000"><canvas id="canvas" width="320" height="200"
style="image-rendering:pixelated"></canvas>
<script>
const canvas = document.getElementById("canvas");
const query = new URLSearchParams(location.search);
canvas.style.width = (query.get("w") || 960) + "px";
canvas.style.height = (query.get("h") || 720) + "px";
const context = canvas.getContext("2d");
const rgba = new Uint8Array(320 * 200 * 4);
let tick = 0;
function step() {
  if (++tick % 7 === 0) {
    for (let i = 0; i < rgba.length; i += 4) {
      rgba[i] = (i + tick) & 255; rgba[i + 1] = tick & 255; rgba[i + 2] = 128; rgba[i + 3] = 255;
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), 320, 200), 0, 0);
  }
  setTimeout(step, 1000 / 70.086303);
}
step();
window.idleLoaded = performance.now();
</script></body></html>
"""
POLL_S = 0.1
PROMPT = "Hit Something"
TICK = os.sysconf("SC_CLK_TCK")


def say(text):
    print("web_page: " + text, file=sys.stderr)


def weight(paths):
    rows = []
    for path in paths:
        data = open(path, "rb").read()
        rows.append((os.path.basename(path), len(data), len(gzip.compress(data, 9))))
    return rows


def descendants(pid):
    """Every process below pid, from /proc/*/stat parent links."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            stat = open("/proc/%s/stat" % name).read()
        except OSError:
            continue
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append(int(name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def of_type(root, kind):
    """Chromium's processes of one --type below root; None for every one. Chromium rewrites its
    command line as one string, so the flag is looked for in the whole of it."""
    found = []
    for pid in descendants(root):
        try:
            line = open("/proc/%d/cmdline" % pid, "rb").read()
        except OSError:
            continue
        if b"chromium" not in line:
            continue
        # Headless chromium's own user interface runs in a renderer of its own.
        if kind is None or (b"--type=" + kind.encode() in line and b"--top-chrome-webui" not in line):
            found.append(pid)
    return found


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            stat = open("/proc/%d/stat" % pid).read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        total += int(fields[11]) + int(fields[12])
    return total


def memory_kib(pids, field):
    total = 0
    for pid in pids:
        try:
            for line in open("/proc/%d/status" % pid):
                if line.startswith(field + ":"):
                    total += int(line.split()[1])
        except OSError:
            continue
    return total


class Browser:
    def __init__(self, work):
        self.driver, service = chromium.start_chromium(
            os.path.join(work, "profile-%d" % time.monotonic_ns()))
        self.root = service.process.pid

    def processes(self):
        """The page's renderers, the GPU process (which composites the canvas) and the lot."""
        return {"renderer": of_type(self.root, "renderer"),
                "gpu": of_type(self.root, "gpu-process"), "browser": of_type(self.root, None)}

    def quit(self):
        self.driver.quit()


def wait_for(driver, script, timeout, what):
    value = chromium.wait_for(driver, script, timeout, POLL_S)
    if not value:
        raise SystemExit("web_page: waited %d s for %s" % (timeout, what))
    return value


def measure_show(work, url):
    from selenium.webdriver.common.action_chains import ActionChains
    browser = Browser(work)
    try:
        driver = browser.driver
        driver.get(url)
        log = "return window.glimmerholdPage && window.glimmerholdPage.log"
        wait_for(driver, log + ".console.indexOf(%s) >= 0" % json.dumps(PROMPT), 60, "the prompt")
        first_picture_ms = driver.execute_script(log + ".firstPictureMs")
        shown_size = driver.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [Math.round(r.width), Math.round(r.height)]")
        ActionChains(driver).send_keys(" ").perform()
        wait_for(driver, log + ".frames.length > 0", 20, "the animation")
        groups = browser.processes()
        samples = []  # (wall, {group: ticks}, frames logged)
        quiet_since = time.monotonic()
        last_count = -1
        while time.monotonic() - quiet_since < 1.5:
            count = driver.execute_script(log + ".frames.length")
            now = time.monotonic()
            samples.append((now, {g: cpu_ticks(p) for g, p in groups.items()}, count))
            if count != last_count:
                last_count, quiet_since = count, now
            time.sleep(POLL_S)
        end = next(i for i, s in enumerate(samples) if s[2] == last_count)
        start_wall, start_ticks, _ = samples[0]
        end_wall, end_ticks, _ = samples[end]
        result = {
            "first_picture_ms": first_picture_ms,
            "shown_size": shown_size,
            "wall_s": end_wall - start_wall,
            "frames": last_count,
            "renderer_hwm_kib": memory_kib(groups["renderer"], "VmHWM"),
            "renderer_rss_kib": memory_kib(groups["renderer"], "VmRSS"),
            "browser_rss_kib": memory_kib(groups["browser"], "VmRSS"),
            "wasm_memory_bytes": driver.execute_script("return Module.HEAPU8.length"),
            "js_heap_bytes": driver.execute_script(
                "return performance.memory ? performance.memory.usedJSHeapSize : null"),
        }
        for g in groups:
            result["cpu_" + g] = (end_ticks[g] - start_ticks[g]) / TICK
        wait_for(driver, log + ".ended", 120, "the end of the show")
        return result
    finally:
        browser.quit()


def measure_idle(work, url, seconds):
    browser = Browser(work)
    try:
        driver = browser.driver
        driver.get(url)
        wait_for(driver, "return window.idleLoaded", 20, "the idle page")
        time.sleep(1.0)
        groups = browser.processes()
        start_wall = time.monotonic()
        start_ticks = {g: cpu_ticks(p) for g, p in groups.items()}
        while time.monotonic() - start_wall < seconds:
            driver.execute_script("return document.getElementById('canvas').width")
            time.sleep(POLL_S)
        result = {"wall_s": time.monotonic() - start_wall,
                  "renderer_hwm_kib": memory_kib(groups["renderer"], "VmHWM"),
                  "renderer_rss_kib": memory_kib(groups["renderer"], "VmRSS"),
                  "browser_rss_kib": memory_kib(groups["browser"], "VmRSS")}
        for g, p in groups.items():
            result["cpu_" + g] = (cpu_ticks(p) - start_ticks[g]) / TICK
        return result
    finally:
        browser.quit()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default=os.path.join(here, "..", "build-web", "page"))
    parser.add_argument("--single", default=os.path.join(here, "..", "build-web", "glimmerhold.html"),
                        help="the self-contained page, weighed when it exists")
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    files = [os.path.join(args.page, f) for f in ("index.html", "glimmerhold.js", "glimmerhold.wasm")]
    for f in files:
        if not os.path.exists(f):
            raise SystemExit("web_page: %s: missing; make the page with: emcmake cmake -S . -B "
                             "build-web && cmake --build build-web" % f)
    if shutil.which("chromium") is None or shutil.which("chromedriver") is None:
        raise SystemExit("web_page: no chromium or chromedriver (tools/setup.sh installs them)")

    print("## page weight (bytes)")
    print("| file | raw | gzip -9 |")
    print("|---|---:|---:|")
    rows = weight(files)
    for name, raw, packed in rows:
        print("| %s | %d | %d |" % (name, raw, packed))
    print("| folder total | %d | %d |" % (sum(r[1] for r in rows), sum(r[2] for r in rows)))
    # The program without its animation: what a page costs beyond the flic it shows.
    bare = os.path.join(os.path.dirname(os.path.abspath(args.page)), "image", "glimmerhold.wasm")
    if os.path.exists(bare):
        for _, raw, packed in weight([bare]):
            print("| glimmerhold.wasm without the animation (image/) | %d | %d |" % (raw, packed))
    if os.path.exists(args.single):
        for name, raw, packed in weight([args.single]):
            print("| %s (self-contained, base64 inside) | %d | %d |" % (name, raw, packed))

    work = tempfile.mkdtemp(prefix="glimmer-web-bench-")
    served = os.path.join(work, "site")
    shutil.copytree(args.page, served)
    open(os.path.join(served, "idle.html"), "w").write(IDLE_PAGE)
    open(os.path.join(served, "draw.html"), "w").write(DRAW_PAGE)
    server, port = chromium.serve(served)
    try:
        time.sleep(0.5)
        shows, idles, draws = [], [], []
        for run in range(args.runs):
            say("run %d: the show" % (run + 1))
            shows.append(measure_show(work, "http://127.0.0.1:%d/index.html" % port))
            say("run %d: the idle page for %.0f s" % (run + 1, shows[-1]["wall_s"]))
            idles.append(measure_idle(work, "http://127.0.0.1:%d/idle.html" % port,
                                      shows[-1]["wall_s"]))
            say("run %d: the drawing page for %.0f s" % (run + 1, shows[-1]["wall_s"]))
            draws.append(measure_idle(work, "http://127.0.0.1:%d/draw.html?w=%d&h=%d"
                                      % ((port,) + tuple(shows[-1]["shown_size"])),
                                      shows[-1]["wall_s"]))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)

    def median(items, key):
        return statistics.median(i[key] for i in items)

    print()
    print("## the show against the idle page (median of %d run%s)" % (args.runs, "s" * (args.runs > 1)))
    print("| figure | the show | idle <canvas> page | drawing alone |")
    print("|---|---:|---:|---:|")
    print("| load to first picture | %.0f ms | | |" % median(shows, "first_picture_ms"))
    print("| wall time measured (the animation) | %.1f s (%d frames) | %.1f s | %.1f s |"
          % (median(shows, "wall_s"), median(shows, "frames"), median(idles, "wall_s"),
             median(draws, "wall_s")))
    for group, name in (("renderer", "renderer CPU"), ("gpu", "GPU process CPU (compositing)"),
                        ("browser", "every chromium process")):
        cells = []
        for items in (shows, idles, draws):
            cpu = median(items, "cpu_" + group)
            cells.append("%.2f s, %.2f %% of one core" % (cpu, 100 * cpu / median(items, "wall_s")))
        print("| %s | %s | %s | %s |" % (name, cells[0], cells[1], cells[2]))
    for key, name in (("renderer_hwm_kib", "renderer peak RSS (VmHWM)"),
                      ("renderer_rss_kib", "renderer RSS at the end"),
                      ("browser_rss_kib", "every chromium process, RSS summed")):
        print("| %s | %.1f MiB | %.1f MiB | %.1f MiB |" % (
            name, median(shows, key) / 1024, median(idles, key) / 1024, median(draws, key) / 1024))
    print("| canvas shown at | %dx%d | | the same |" % tuple(shows[-1]["shown_size"]))
    print("| WebAssembly memory | %.1f MiB | | |" % (median(shows, "wasm_memory_bytes") / 1048576))
    if all(s["js_heap_bytes"] is not None for s in shows):
        print("| JavaScript heap in use | %.1f MiB | | |" % (median(shows, "js_heap_bytes") / 1048576))
    # The budget: twice the idle page plus what drawing alone adds to it, per run.
    ratios = []
    for show, idle, draw in zip(shows, idles, draws):
        share = {name: item["cpu_renderer"] / item["wall_s"] for name, item in
                 (("show", show), ("idle", idle), ("draw", draw))}
        ratios.append(share["show"] / (2 * share["idle"] + share["draw"] - share["idle"]))
    print()
    print("renderer CPU against twice the idle page plus drawing: %s (median %.2f)"
          % (", ".join("%.2f" % r for r in ratios), statistics.median(ratios)))
    print("load average: %s" % open("/proc/loadavg").read().split()[0:3])


if __name__ == "__main__":
    main()
