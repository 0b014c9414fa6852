"""Opens the pages of vorn --html in headless Chromium and checks them.

  check_pages.py PAGES JSON_LINES PNG_OUT [--a-roll-scrolls]

PAGES is a folder that vorn --html wrote; JSON_LINES the --json output of
the same run's songs, in the same order. For the index and every page: no
console error and no request for anything but the page itself; every link
of the index opens its page. For every lane: its data-notes equals the
sounding notes of its track in the JSON, its data-bars the bars that its
paths draw, its notes' colour is in the screenshot, and its label stays in
view when the roll is scrolled to its end. PNG_OUT gets a screenshot of the
page of the song named DEMO.RCP. With --a-roll-scrolls, some page's roll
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


def sounding_notes(json_path):
    """Per song, in order: {track: count of notes with gate and velocity above 0}."""
    songs = []
    with open(json_path, encoding="utf-8") as lines:
        for line in lines:
            item = json.loads(line)
            if item["type"] == "file":
                songs.append({})
            elif item["type"] == "event" and item["kind"] == "note" and item["gate"] > 0 and item["velocity"] > 0:
                songs[-1][item["track"]] = songs[-1].get(item["track"], 0) + 1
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
        return [...document.querySelectorAll('section.lane')].map(lane => ({
            track: +lane.dataset.track, notes: +lane.dataset.notes, bars: +lane.dataset.bars,
            drawn: [...lane.querySelectorAll('svg.notes path[class^=v]')]
                .reduce((n, p) => n + (p.getAttribute('d').match(/M/g) || []).length, 0),
            shades: [...lane.querySelectorAll('svg.notes path[class^=v]')].map(p => +p.getAttribute('class').slice(1))
        }));""")
    drawn_tracks = {lane["track"] for lane in lanes}
    for track, count in expected.items():
        if track not in drawn_tracks:
            fail(path, f"track {track} has {count} sounding notes and no lane")
    elements = driver.find_elements("css selector", "section.lane svg.notes")
    for lane, element in zip(lanes, elements):
        where = f"{path} track {lane['track']}"
        if lane["notes"] != expected.get(lane["track"], 0):
            fail(where, f"data-notes {lane['notes']}, the JSON {expected.get(lane['track'], 0)}")
        if lane["bars"] != lane["drawn"]:
            fail(where, f"data-bars {lane['bars']}, drawn {lane['drawn']}")
        driver.execute_script("arguments[0].scrollIntoView()", element)
        if not colours_in(element.screenshot_as_png, set(lane["shades"])):
            fail(where, "no note's colour in the screenshot")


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
    expected = sounding_notes(json_path)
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
                if check_sticky_labels(driver, page):
                    scrolled += 1
                if name == "DEMO.RCP":
                    load(driver, page)
                    driver.save_screenshot(png_out)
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
