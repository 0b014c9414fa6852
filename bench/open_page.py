"""Prints the milliseconds that headless Chromium takes to open PAGE: from
the request until it has loaded and drawn its first frame; the median of
five openings.   open_page.py PAGE"""

import os
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
with tempfile.TemporaryDirectory() as profile:
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 "--window-size=1200,900"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        times = []
        for _ in range(5):
            driver.get("about:blank")
            started = time.monotonic()
            driver.get("file://" + os.path.abspath(sys.argv[1]))
            driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
            times.append((time.monotonic() - started) * 1000)
        print(f"{statistics.median(times):.0f}")
    finally:
        driver.quit()
