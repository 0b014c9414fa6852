"""Opens the pages of vorn --html in headless Chromium and checks them.

  check_pages.py PAGES JSON_LINES PNG_OUT [--a-roll-scrolls]

PAGES is a folder that vorn --html wrote; JSON_LINES the --json output of
the same run's songs, in the same order. For the index and every page: no
console error and no request for anything but the page itself; every link
of the index opens its page. For every lane: its data-notes equals the
sounding notes of its track in the JSON, its data-bars the bars that its
paths draw, each bar's tooltip the note's figures and place in the JSON,
its strips' counts the JSON's controller and bend events, every mark has a
tooltip, no two mark labels overlap, its notes' colour is in the
screenshot (none of them in a muted lane's), and its label stays in view
when the roll is scrolled to its end; the first measure's number stands at the roll's left edge. PNG_OUT
gets a screenshot of the page of the song named DEMO.RCP, and beside it
(-zoom2, -zoom4, -dark) one at each larger scale, where the roll and its
bars widen by the scale and the texts do not, and one in the dark style;
printed, the roll is no scroll box; and there a bar and a mark take the
pointer, so that their tooltips show. With --a-roll-scrolls, some page's roll
must be wider than a window of 480 pixels, so that the labels are tried.
"""

import json
import os
import struct
import sys
import tempfile
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# The four velocity shades of the bars.
SHADES = [(0x8F, 0xB8, 0xE8), (0x4A, 0x8A, 0xD8), (0x1F, 0x62, 0xB8), (0x0A, 0x34, 0x78)]

failures = []


def fail(where, text):
    failures.append(f"{where}: {text}")


def png_pixels(data):
    """The RGB pixels of an 8-bit RGB or RGBA PNG, as rows of tuples."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def song_figures(json_path):
    """Per song, in order: {track: {"notes": count of notes with gate and
    velocity above 0, "titles": the tooltips of their bars, "strips":
    {controller: count}}}, worked out from the JSON as the roll draws it."""
    songs = []
    with open(json_path, encoding="utf-8") as lines:
        for line in lines:
            item = json.loads(line)
            if item["type"] == "file":
                songs.append({})
                open_bars = {}
            if item["type"] != "event":
                continue
            track = songs[-1].setdefault(item["track"], {"notes": 0, "titles": [], "strips": {}})
            if item["kind"] == "note" and item["gate"] > 0 and item["velocity"] > 0:
                track["notes"] += 1
                place = f'{item["measure"]}:{item["step"]}'
                key = (item["track"], item["key"])
                if key in open_bars:
                    # A tied chain: the first strike's figures, from its place to this one's.
                    first = open_bars[key]
                    if first[1] != place:
                        track["titles"][first[0]] = f"{first[2]} {first[1]}-{place}"
                else:
                    figures = f'{item["note"].strip()} {item["key"]} v{item["velocity"]} g{item["gate"]}'
                    track["titles"].append(f"{figures} {place}")
                    open_bars[key] = (len(track["titles"]) - 1, place, figures)
                if not item["tied"]:
                    del open_bars[key]
            elif item["kind"] == "controller":
                track["strips"][str(item["number"])] = track["strips"].get(str(item["number"]), 0) + 1
            elif item["kind"] == "pitch_bend":
                track["strips"]["bend"] = track["strips"].get("bend", 0) + 1
    return songs


def open_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 "--window-size=1200,900", "--hide-scrollbars"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def load(driver, path):
    """Opens `path` and checks its console and its requests."""
    url = "file://" + os.path.abspath(path)
    driver.get_log("performance")
    driver.get(url)
    for entry in driver.get_log("browser"):
        if entry["level"] in ("SEVERE", "ERROR"):
            fail(path, "console error: " + entry["message"])
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        # The browser's own pages make requests of their own.
        if message["method"] == "Network.requestWillBeSent" and message["params"].get("documentURL") == url:
            requested = message["params"]["request"]["url"]
            if requested != url:
                fail(path, "requests " + requested)
    if driver.execute_script("return performance.getEntriesByType('resource').length") != 0:
        fail(path, "loads resources")


def colours_in(png, shades):
    seen = set()
    for row in png_pixels(png):
        for pixel in row:
            for shade, colour in enumerate(SHADES):
                if shade in shades and all(abs(a - b) <= 8 for a, b in zip(pixel, colour)):
                    seen.add(shade)
    return seen


def check_lanes(driver, path, expected):
    lanes = driver.execute_script("""
        const boxes = nodes => nodes.map(n => { const b = n.getBoundingClientRect();
            return [b.left, b.top, b.right, b.bottom]; });
        return [...document.querySelectorAll('section.lane')].map(lane => ({
            track: +lane.dataset.track, notes: +lane.dataset.notes, bars: +lane.dataset.bars,
            muted: lane.classList.contains('mute'),
            drawn: lane.querySelectorAll('svg.bars g[class^=v] > path').length,
            titles: [...lane.querySelectorAll('svg.bars g[class^=v] > path')].map(p =>
                p.querySelector('title') ? p.querySelector('title').textContent : null),
            shades: [...lane.querySelectorAll('svg.bars g[class^=v]')].map(g => +g.getAttribute('class').slice(1)),
            marks: lane.querySelectorAll('.mk > path').length,
            titled_marks: lane.querySelectorAll('.mk > path > title').length,
            labels: boxes([...lane.querySelectorAll('.ml text')]),
            strips: Object.fromEntries([...lane.querySelectorAll('g.strip')].map(g =>
                [g.dataset.controller, +g.dataset.points]))
        }));""")
    drawn_tracks = {lane["track"] for lane in lanes}
    for track, figures in expected.items():
        if (figures["notes"] or figures["strips"]) and track not in drawn_tracks:
            fail(path, f"track {track} has {figures['notes']} sounding notes, strips {figures['strips']} and no lane")
    elements = driver.find_elements("css selector", "section.lane div.notes")
    for lane, element in zip(lanes, elements):
        where = f"{path} track {lane['track']}"
        figures = expected.get(lane["track"], {"notes": 0, "titles": [], "strips": {}})
        if lane["notes"] != figures["notes"]:
            fail(where, f"data-notes {lane['notes']}, the JSON {figures['notes']}")
        if lane["bars"] != lane["drawn"]:
            fail(where, f"data-bars {lane['bars']}, drawn {lane['drawn']}")
        if sorted(map(str, lane["titles"])) != sorted(figures["titles"]):
            fail(where, f"bar tooltips {lane['titles'][:4]}..., the JSON's {figures['titles'][:4]}...")
        if lane["strips"] != figures["strips"]:
            fail(where, f"strips {lane['strips']}, the JSON's {figures['strips']}")
        if lane["titled_marks"] != lane["marks"]:
            fail(where, f"{lane['marks']} marks, {lane['titled_marks']} with a tooltip")
        labels = lane["labels"]
        for i, a in enumerate(labels):
            for b in labels[i + 1:]:
                if a[0] < b[2] - 0.5 and b[0] < a[2] - 0.5 and a[1] < b[3] - 0.5 and b[1] < a[3] - 0.5:
                    fail(where, f"mark labels overlap: {a} and {b}")
        # A muted lane is greyed, no shade of its notes shown; the others show
        # their shades below the ruler.
        if lane["shades"]:
            driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
            # A piece of bars that comes into view is drawn in a frame or two.
            driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
            seen = colours_in(element.screenshot_as_png, set(lane["shades"]))
            if lane["muted"] and seen:
                fail(where, f"a muted lane shows its notes' shades {sorted(seen)}")
            if not lane["muted"] and not seen:
                fail(where, "no note's colour in the screenshot")


def check_ruler(driver, path):
    """Measure 1's number (or the first listed one's) at the roll's left edge,
    and a line across the lanes at each number."""
    result = driver.execute_script("""
        const ruler = document.querySelector('.ruler svg');
        if (!ruler) return null;
        const first = ruler.querySelector('text');
        if (!first) return null;
        const grid = document.querySelector('svg.grid');
        return [first.getBoundingClientRect().left - ruler.getBoundingClientRect().left,
                grid.getBoundingClientRect().left - ruler.getBoundingClientRect().left];""")
    if result is not None and (abs(result[0]) > 1 or abs(result[1]) > 1):
        fail(path, f"the first measure's number {result[0]} and the lines {result[1]} from the roll's left edge")


def check_pointer(driver, path):
    """A pointer over a bar or a mark is over that element, so that its
    tooltip shows: nothing drawn over them takes the pointer."""
    missed = driver.execute_async_script("""
        const done = arguments[0];
        (async () => {
        const missed = [];
        for (const selector of ['svg.bars g[class^=v] > path', '.mk > path']) {
            const shape = document.querySelector(selector);
            if (!shape) continue;
            shape.scrollIntoView({block: 'center', inline: 'center'});
            // What comes into view is drawn, and takes the pointer, a frame or two later.
            await new Promise(shown => requestAnimationFrame(() => requestAnimationFrame(shown)));
            const box = shape.getBoundingClientRect();
            const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            if (!hit || !hit.matches(selector)) missed.push(selector + ' under ' + (hit ? hit.outerHTML.slice(0, 60) : null));
        }
        done(missed);
        })();""")
    for text in missed:
        fail(path, "the pointer misses " + text)


def check_views(driver, path, png_out):
    """Each scale widens the roll and its bars by its factor and leaves the
    texts as they are; dark and print styles apply. Screenshots of each."""
    measure = """
        const notes = document.querySelector('section.lane div.notes');
        const bar = document.querySelector('svg.bars g[class^=v] > path');
        const texts = [...document.querySelectorAll('.ml text, .ruler text')];
        const lines = document.querySelector('svg.grid path');
        return [notes.getBoundingClientRect().width, bar ? bar.getBoundingClientRect().width : 0,
                texts.map(t => t.getBoundingClientRect().width),
                getComputedStyle(document.body).backgroundColor,
                getComputedStyle(document.querySelector('.roll')).overflowX, lines.getBoundingClientRect().width];"""
    base = driver.execute_script(measure)
    stem = png_out[:-4]
    for factor in (2, 4):
        driver.find_element("css selector", f"label[for=z{factor}]").click()
        width, bar, texts, _, _, lines = driver.execute_script(measure)
        if abs(width - factor * base[0]) > 1.5:
            fail(path, f"at {factor}x the roll is {width} wide, {base[0]} at 1x")
        if abs(lines - factor * base[5]) > 1.5:
            fail(path, f"at {factor}x the measure lines span {lines}, {base[5]} at 1x")
        if abs(bar - factor * base[1]) > 1.5:
            fail(path, f"at {factor}x a bar is {bar} wide, {base[1]} at 1x")
        if any(abs(a - b) > 0.5 for a, b in zip(texts, base[2])):
            fail(path, f"at {factor}x the texts are scaled")
        driver.save_screenshot(f"{stem}-zoom{factor}.png")
    driver.find_element("css selector", "label[for=z1]").click()
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                           {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    if driver.execute_script(measure)[3] == base[3]:
        fail(path, "the dark style leaves the background as it is")
    driver.save_screenshot(f"{stem}-dark.png")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print", "features": []})
    if driver.execute_script(measure)[4] != "visible":
        fail(path, "printed, the roll is still a scroll box")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "", "features": []})


def check_sticky_labels(driver, path):
    """At a narrow window every roll that scrolls keeps its labels at its left edge."""
    driver.set_window_size(480, 900)
    driver.get("file://" + os.path.abspath(path))
    result = driver.execute_script("""
        const roll = document.querySelector('.roll');
        if (!roll || roll.scrollWidth <= roll.clientWidth) return null;
        roll.scrollLeft = roll.scrollWidth;
        const edge = roll.getBoundingClientRect().left + roll.clientLeft;
        return [...roll.querySelectorAll('.label')].map(label => {
            label.scrollIntoView({block: 'center', inline: 'nearest'});
            const box = label.getBoundingClientRect();
            const hit = document.elementFromPoint(box.left + 5, box.top + 5);
            return [Math.abs(box.left - edge) < 1, label.contains(hit), roll.scrollLeft > 0];
        });""")
    driver.set_window_size(1200, 900)
    if result is None:
        return False
    for shown, on_top, scrolled in result:
        if not (shown and on_top and scrolled):
            fail(path, "a lane label leaves the view when the roll is scrolled")
    return True


def main():
    pages, json_path, png_out = sys.argv[1:4]
    expected = song_figures(json_path)
    with tempfile.TemporaryDirectory() as profile:
        driver = open_browser(profile)
        try:
            index = os.path.join(pages, "index.html")
            load(driver, index)
            links = driver.execute_script(
                "return [...document.querySelectorAll('a')].map(a => [a.getAttribute('href'), a.textContent])")
            if len(links) != len(expected):
                fail(index, f"{len(links)} links, {len(expected)} songs in the JSON")
            scrolled = 0
            for number, (href, name) in enumerate(links, start=1):
                page = os.path.join(pages, href)
                if href != "%04d.html" % number:
                    fail(index, f"link {number} is {href}")
                load(driver, index)
                driver.find_elements("css selector", "a")[number - 1].click()
                if not driver.current_url.endswith("/" + href) or not driver.find_elements(
                        "css selector", 'meta[name="generator"]'):
                    fail(index, f"the link {href} does not open its page")
                load(driver, page)
                if number <= len(expected):
                    check_lanes(driver, page, expected[number - 1])
                check_ruler(driver, page)
                if check_sticky_labels(driver, page):
                    scrolled += 1
                if name == "DEMO.RCP":
                    load(driver, page)
                    driver.save_screenshot(png_out)
                    check_pointer(driver, page)
                    check_views(driver, page, png_out)
            if scrolled == 0 and "--a-roll-scrolls" in sys.argv[4:]:
                fail(pages, "no page's roll scrolls at 480 pixels: the labels went unchecked")
        finally:
            driver.quit()
    for line in failures:
        print("check_pages.py:", line, file=sys.stderr)
    print(f"check_pages.py: {len(links)} pages and their index opened in Chromium, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
