#!/usr/bin/python3
"""The web page in a real browser: Debian's chromium, headless, driven through chromedriver.

Serves the built page folder from 127.0.0.1, records the same program file headless with
`flictool capture`, and checks that the page shows what the headless machine records:

  - the prompt screen (read back from the canvas, and as the browser displays it: a screenshot
    of the 4:3 canvas scaled back to 720x400), after the page's restart button has started the
    show again once at the prompt;
  - the screenshot button's download (a 4:3 PNG of the prompt, scaled back), Alt+Enter in and
    out of full screen, neither reaching the program;
  - after a key, animation frames read back from the canvas right after the page drew them;
  - the two banners (pictures held for a second) and the credits left on the page at the end;
  - the page's own clock: the mean retrace step and the mean frame interval within 2 % of the
    machine's.
  - the page fetched nothing but its own files from the server it came from;
  - a page of one's own: `flictool pack --web` with a small flic the test encodes, as one
    self-contained file opened from disk (no server at all), shows that flic's frames as the
    headless machine records the same program.

Pixel tolerance: a canvas read back matches a still when no colour component differs by more
than 2 in all but 0.5 % of the pixels (the text cursor blinks on the refresh count, which a
page started at another moment has at another phase); the displayed screenshot, scaled back by
sampling each cell's centre, when 97 % of the pixels are within 8.

Exit status 77 (skipped) with a line saying why when chromium, chromedriver or selenium is
missing, or the page has not been built; GLIMMER_REQUIRE_BROWSER=1 makes those failures.
"""
import argparse
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import chromium  # noqa: E402

SKIP = 77
RETRACE_HZ = 70.086303
TIMELINE_TOLERANCE = 0.02
CANVAS_LEVELS, CANVAS_SHARE = 2, 0.005
SHOWN_LEVELS, SHOWN_SHARE = 8, 0.03
PROMPT = "Hit Something"
KEY_AT_MS = 4000
SPACE_CODE = 0x3920  # the BIOS code of the space bar: scan code 39h, character 20h
CREDIT_TEXTS = ("Coding by      : Tavilorn", "Kelvash and Quillon Vesko")


def skip(reason):
    if os.environ.get("GLIMMER_REQUIRE_BROWSER") == "1":
        print("FAIL: " + reason + " (GLIMMER_REQUIRE_BROWSER=1)")
        sys.exit(1)
    print("SKIP: " + reason)
    sys.exit(SKIP)


def fail(reason):
    print("FAIL: " + reason)
    sys.exit(1)


def decode_png(data):
    """8-bit RGB, RGBA or paletted, not interlaced: what the recorder and the canvas write.
    -> (w, h, rgb)"""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, palette = 8, b"", 0, None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 3, 6) or interlace != 0:
                raise ValueError("PNG of a kind this reader does not take")
            channels = {2: 3, 3: 1, 6: 4}[colour]
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    pixels = bytearray()
    if channels == 1 and palette is None:
        raise ValueError("paletted PNG without a palette")
    for line in rows:
        if channels == 3:
            pixels += line
        elif channels == 1:
            for index in line:
                pixels += palette[index * 3:index * 3 + 3]
        else:
            for x in range(width):
                pixels += line[x * 4:x * 4 + 3]
    return width, height, bytes(pixels)


def encode_png(width, height, rgb):
    """8-bit RGB, no filter: the frames the test encodes into a flic of its own."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def own_frames(count):
    """320x200 pictures of a bar that moves down over stripes, colours exact in 6 bits."""
    frames = []
    for n in range(count):
        rgb = bytearray()
        for y in range(200):
            bar = n * 40 <= y < n * 40 + 40
            for x in range(320):
                rgb += bytes((252, 252, 0)) if bar else bytes(((x // 40) * 32, 64, 252 - (x // 40) * 32))
        frames.append(encode_png(320, 200, bytes(rgb)))
    return frames


def from_data_url(url):
    return decode_png(base64.b64decode(url.split(",", 1)[1]))


def scale_back(picture, width, height):
    """Samples the centre of each of width x height cells of a larger picture."""
    w, h, rgb = picture
    out = bytearray()
    for y in range(height):
        sy = min(h - 1, int((y + 0.5) * h / height))
        for x in range(width):
            sx = min(w - 1, int((x + 0.5) * w / width))
            at = (sy * w + sx) * 3
            out += rgb[at:at + 3]
    return width, height, bytes(out)


def mismatch(a, b, levels):
    """Share of pixels with a component further apart than `levels`; 1.0 for other sizes."""
    if a[0] != b[0] or a[1] != b[1]:
        return 1.0
    pa, pb = a[2], b[2]
    bad = 0
    for i in range(0, len(pa), 3):
        if (abs(pa[i] - pb[i]) > levels or abs(pa[i + 1] - pb[i + 1]) > levels
                or abs(pa[i + 2] - pb[i + 2]) > levels):
            bad += 1
    return bad / (len(pa) // 3)


def expect_same(what, page_picture, still, levels=CANVAS_LEVELS, share=CANVAS_SHARE):
    off = mismatch(page_picture, still, levels)
    if off > share:
        fail("%s: %.2f %% of the pixels differ from the headless still by more than %d (page %dx%d, "
             "still %dx%d)" % (what, off * 100, levels, page_picture[0], page_picture[1], still[0],
                               still[1]))
    print("ok: %s matches the headless still (%.3f %% of pixels off)" % (what, off * 100))


class Capture:
    """The headless recording of the same program file."""

    def __init__(self, flictool, program, folder):
        # The key comes a while after the prompt, as on the page, so that stills show the prompt.
        result = subprocess.run([flictool, "capture", folder, "--program", program, "--key",
                                 "%d:space" % KEY_AT_MS], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        if result.returncode != 0:
            fail("flictool capture failed: " + result.stderr.decode(errors="replace"))
        self.folder = folder
        self.stills_dir = os.path.join(folder, "stills")
        self.stills = sorted(int(name[:-4]) for name in os.listdir(self.stills_dir))
        self.events = [json.loads(line) for line in open(os.path.join(folder, "events.jsonl"))]
        self.frames = [(e["frame"], e["t_ms"] * 1000) for e in self.events if e["event"] == "frame"]
        self.key_us = [e["t_ms"] * 1000 for e in self.events if e["event"] == "key"][0]

    def still(self, us):
        return decode_png(open(os.path.join(self.stills_dir, "%010d.png" % us), "rb").read())

    def last_still_before(self, us):
        return [s for s in self.stills if s < us][-1]

    def final_cells(self):
        lines = open(self.folder + "/screen.txt", encoding="utf-8").read().split("\n")
        return {(row, column) for row, line in enumerate(lines[:25])
                for column, ch in enumerate(line) if ch != " "}

    def shown_frames(self):
        """Frames that got a picture of their own: a still between them and the next frame."""
        shown = []
        for (n, t), (_, t_next) in zip(self.frames, self.frames[1:]):
            if any(t <= s < t_next for s in self.stills):
                shown.append((n, self.last_still_before(t_next)))
        return shown

    def held_after_animation(self, hold_us):
        end = self.frames[-1][1]
        held = []
        for s, s_next in zip(self.stills, self.stills[1:]):
            if s > end and s_next - s >= hold_us and self.still(s)[0] == 320:
                held.append(s)
        return held


def lit_cells(picture):
    """The (row, column) cells of an 80x25 text picture with any pixel that is not black."""
    width, _, rgb = picture
    lit = set()
    for row in range(25):
        for column in range(80):
            cell = any(any(rgb[((row * 16 + y) * width + column * 9) * 3 + i] for i in range(27))
                       for y in range(16))
            if cell:
                lit.add((row, column))
    return lit


def wait_for(driver, script, timeout, what):
    value = chromium.wait_for(driver, script, timeout, 0.2)
    if not value:
        fail("waited %d s for %s" % (timeout, what))
    return value


def check_controls(driver, prompt_still):
    """The control strip at the prompt: the screenshot button's download, and Alt+Enter in and
    out of full screen, neither of which may reach the program as a key."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    # The download's link is caught before the browser follows it, and its picture kept.
    driver.execute_script("window.downloads = [];"
                          "HTMLAnchorElement.prototype.click = function () {"
                          "  window.downloads.push({name: this.download, href: this.href}); };"
                          "URL.revokeObjectURL = function () {};")
    driver.find_element(By.ID, "screenshot").click()
    wait_for(driver, "return window.downloads.length > 0", 10, "the screenshot's download")
    download = driver.execute_script("return window.downloads[0]")
    if not download["name"].endswith(".png"):
        fail("the screenshot downloads as %r, not a PNG" % download["name"])
    data_url = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch(arguments[0]).then((r) => r.blob()).then((blob) => {"
        "  const reader = new FileReader(); reader.onload = () => done(reader.result);"
        "  reader.readAsDataURL(blob); });", download["href"])
    shot = from_data_url(data_url)
    if shot[0] * 3 != shot[1] * 4:
        fail("the screenshot is %dx%d, not 4:3" % (shot[0], shot[1]))
    expect_same("screenshot %s at %dx%d, scaled back" % (download["name"], shot[0], shot[1]),
                scale_back(shot, 720, 400), prompt_still, SHOWN_LEVELS, SHOWN_SHARE)
    for want, what in (("true", "full screen after Alt+Enter"),
                       ("false", "the page back from full screen after Alt+Enter again")):
        ActionChains(driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
        wait_for(driver, "return (document.fullscreenElement !== null && document.fullscreenElement"
                 ".id === 'screen') === %s" % want, 10, what)
    # A key that reached the program would be waiting on the page or taken by the program by now.
    state = driver.execute_script("const p = window.glimmerholdPage;"
                                  "return [p.keys.length, p.log.keys, p.log.frames.length]")
    if state[0] != 0 or state[1] or state[2] != 0:
        fail("the screenshot or Alt+Enter reached the program: %d keys waiting, keys %s taken, "
             "%d frames" % (state[0], state[1], state[2]))
    print("ok: Alt+Enter goes in and out of full screen, and neither it nor the screenshot "
          "reaches the program")


def check_own_page(driver, args, work):
    """flictool pack --web with a flic the test encodes: the self-contained page from disk."""
    own = os.path.join(work, "own")
    os.mkdir(own)
    pictures = []
    for n, png in enumerate(own_frames(4)):
        pictures.append(os.path.join(own, "frame%d.png" % n))
        open(pictures[-1], "wb").write(png)
    flic = os.path.join(own, "own.fli")
    web_build = os.path.dirname(os.path.abspath(args.page))
    for command in (["encode", flic, "--speed", "35"] + pictures,
                    ["pack", "--web", "--web-build", web_build, flic, os.path.join(own, "page")],
                    ["pack", "--web", "--web-build", web_build, flic, os.path.join(own, "own.html")]):
        result = subprocess.run([args.flictool] + command, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        if result.returncode != 0:
            fail("flictool %s failed: %s" % (command[0], result.stderr.decode(errors="replace")))
    # The folder's program is the same WebAssembly that the single page carries inline.
    capture = Capture(args.flictool, os.path.join(own, "page", "glimmerhold.wasm"),
                      os.path.join(own, "capture"))
    shown = capture.shown_frames()
    if len(shown) < 3:
        fail("the headless show of the packed page shows %d frames of the 4" % len(shown))
    driver.get("file://%s/own.html?record&frames=%s" % (own, ",".join(str(n) for n, _ in shown)))
    log = "return window.glimmerholdPage && window.glimmerholdPage.log"
    wait_for(driver, log + ".console.indexOf(%s) >= 0" % json.dumps(PROMPT), 30,
             "the prompt on the page of one's own")
    from selenium.webdriver.common.action_chains import ActionChains
    ActionChains(driver).send_keys(" ").perform()
    last = shown[-1][0]
    wait_for(driver, "const l = window.glimmerholdPage.log; return String(%d) in l.recorded" % last,
             60, "frame %d of the page of one's own" % last)
    recorded = driver.execute_script("return window.glimmerholdPage.log.recorded")
    for n, still in shown:
        expect_same("own flic, frame %d, self-contained page from disk" % n,
                    from_data_url(recorded[str(n)]["png"]), capture.still(still))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, help="the built page folder (build-web/page)")
    parser.add_argument("--flictool", required=True)
    args = parser.parse_args()

    if shutil.which("chromium") is None or shutil.which("chromedriver") is None:
        skip("no chromium or chromedriver here (tools/setup.sh installs them)")
    try:
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
    except ImportError:
        skip("no python3-selenium for /usr/bin/python3 (tools/setup.sh installs it)")
    program = os.path.join(args.page, "glimmerhold.wasm")
    if not all(os.path.exists(os.path.join(args.page, f))
               for f in ("index.html", "glimmerhold.js", "glimmerhold.wasm")):
        skip("no web page at %s; make it with: emcmake cmake -S . -B build-web && cmake --build "
             "build-web" % args.page)

    work = tempfile.mkdtemp(prefix="glimmer-browser-")
    server = None
    driver = None
    try:
        capture = Capture(args.flictool, program, os.path.join(work, "capture"))
        shown = capture.shown_frames()
        picks = [shown[i * (len(shown) - 1) // 5] for i in range(6)]
        server, port = chromium.serve(args.page)
        driver, _ = chromium.start_chromium(os.path.join(work, "profile"))
        url = "http://127.0.0.1:%d/index.html?record&frames=%s" % (
            port, ",".join(str(n) for n, _ in picks))
        deadline = time.monotonic() + 10
        while True:
            try:
                driver.get(url)
                break
            except Exception:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        log = "return window.glimmerholdPage && window.glimmerholdPage.log"
        wait_for(driver, log + ".console.indexOf(%s) >= 0" % json.dumps(PROMPT), 30, "the prompt")
        print("ok: the prompt appears")
        # The page's restart at the prompt: the show starts again from its beginning, and what
        # follows (the key included) is checked on that second run.
        driver.find_element(By.ID, "restart").click()
        wait_for(driver, log + ".console.indexOf(%s) >= 0 && window.glimmerholdPage.log.retraceMs"
                 ".length > 0" % json.dumps("Loading"), 10, "the show to start again")
        wait_for(driver, log + ".console.indexOf(%s) >= 0" % json.dumps(PROMPT), 30,
                 "the prompt after a restart")
        print("ok: the restart starts the show again")
        time.sleep(0.5)
        prompt_still = capture.still(capture.last_still_before(capture.key_us))
        canvas = driver.find_element(By.ID, "canvas")
        expect_same("prompt on the canvas",
                    from_data_url(driver.execute_script("return arguments[0].toDataURL()", canvas)),
                    prompt_still)
        box = driver.execute_script("const r = arguments[0].getBoundingClientRect();"
                                    "return [r.width, r.height];", canvas)
        if abs(box[0] * 3 - box[1] * 4) > 4:
            fail("the canvas is shown at %gx%g, not 4:3" % (box[0], box[1]))
        displayed = decode_png(canvas.screenshot_as_png)
        expect_same("prompt as displayed at %dx%d, scaled back" % (displayed[0], displayed[1]),
                    scale_back(displayed, 720, 400), prompt_still, SHOWN_LEVELS, SHOWN_SHARE)
        check_controls(driver, prompt_still)

        ActionChains(driver).send_keys(" ").perform()
        wait_for(driver, log + ".frames.length > 0", 10, "the animation after the key")
        taken = driver.execute_script(log + ".keys")
        if taken != [SPACE_CODE]:
            fail("the program took the keys %s for one space, not [%#06x]" % (taken, SPACE_CODE))
        print("ok: a key starts the animation (the program took %#06x)" % SPACE_CODE)
        wait_for(driver, log + ".ended", 300, "the end of the show")
        page = driver.execute_script("const l = window.glimmerholdPage.log; return {"
                                     "frames: l.frames, retraceMs: l.retraceMs, held: l.held,"
                                     "recorded: l.recorded, finalPng: l.finalPng, status: l.status,"
                                     "console: l.console};")
        if page["status"] != 0:
            fail("the program on the page ended with status %s" % page["status"])
        origin = "http://127.0.0.1:%d/" % port
        fetched = driver.execute_script(
            "return [location.href].concat(performance.getEntriesByType('resource')"
            ".map((e) => e.name))")
        foreign = [u for u in fetched if not u.startswith(origin) and not u.startswith("data:")]
        if foreign:
            fail("the page fetched from elsewhere than its own server: %s" % foreign[:4])
        for name in ("glimmerhold.js", "glimmerhold.wasm"):
            if origin + name not in fetched:
                fail("the page never fetched %s from its server (fetched: %s)" % (name, fetched))
        print("ok: the page fetched only its own files (%s)"
              % ", ".join(u[len(origin):].split("?")[0] for u in fetched))

        for n, still in picks:
            if str(n) not in page["recorded"]:
                fail("the page never drew frame %d" % n)
            expect_same("frame %d" % n, from_data_url(page["recorded"][str(n)]["png"]),
                        capture.still(still))

        held_pictures = [from_data_url(h["png"]) for h in page["held"]]
        banners = capture.held_after_animation(900000)
        if len(banners) != 2:
            fail("the headless show holds %d pictures after the animation, not the two banners"
                 % len(banners))
        for i, us in enumerate(banners):
            still = capture.still(us)
            if not any(mismatch(p, still, CANVAS_LEVELS) <= CANVAS_SHARE for p in held_pictures):
                fail("banner %d (headless still %d) was never held on the page" % (i + 1, us))
            print("ok: banner %d appears and is held" % (i + 1))
        # The credits come after the last retrace, so no still holds them; the headless final
        # screen says which character cells must be lit.
        final = from_data_url(page["finalPng"])
        if (final[0], final[1]) != (720, 400):
            fail("the page ends on a %dx%d picture, not the text screen" % (final[0], final[1]))
        expected = capture.final_cells()
        lit = lit_cells(final)
        missing, extra = expected - lit, lit - expected
        if missing or len(extra) > 1:
            fail("credits on the page: cells %s are dark and %s lit against the headless final "
                 "screen" % (sorted(missing)[:8], sorted(extra)[:8]))
        for line in CREDIT_TEXTS:
            if line not in page["console"]:
                fail("the page's console never had %r" % line)
        print("ok: the credits are left on the page (%d character cells as on the headless "
              "final screen)" % len(expected))

        frames = page["frames"]
        first, last = frames[0], frames[-1]
        steps = [t for t in page["retraceMs"] if first[2] <= t <= last[2]]
        page_step = (steps[-1] - steps[0]) / (len(steps) - 1)
        machine_step = 1000 / RETRACE_HZ
        page_interval = (last[2] - first[2]) / (last[0] - first[0])
        (n0, t0), (n1, t1) = capture.frames[0], capture.frames[-1]
        machine_interval = (t1 - t0) / 1000 / (n1 - n0)
        for name, got, want in (("retrace step", page_step, machine_step),
                                ("frame interval", page_interval, machine_interval)):
            off = abs(got - want) / want
            if off > TIMELINE_TOLERANCE:
                fail("the page's %s is %.3f ms, the machine's %.3f ms (%.1f %% off)"
                     % (name, got, want, off * 100))
            print("ok: %s %.3f ms on the page, %.3f ms on the machine (%.2f %% off)"
                  % (name, got, want, off * 100))

        check_own_page(driver, args, work)
    finally:
        if driver is not None:
            driver.quit()
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
