"""Headless chromium driven through chromedriver, and the local server it loads the page from,
as the browser test (tests/web/browser_show.py) and the page benchmark (bench/web_page.py) both
use them. Selenium is imported only when a browser is started, so that a caller can first say
why it cannot run."""
import os
import shutil
import socket
import subprocess
import sys
import time

FLAGS = ("--headless=new", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run",
         "--disable-extensions", "--window-size=1000,800")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve(directory):
    """Python's http.server for `directory` on a free port of 127.0.0.1: (the process, the port).
    The caller ends the process with terminate() and wait()."""
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind",
                               "127.0.0.1", "--directory", directory],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return server, port


def start_chromium(profile):
    """Chromium with its profile in the folder `profile`: (the driver, chromedriver's service,
    whose process is the root of every chromium process)."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in FLAGS + ("--user-data-dir=" + profile,):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(shutil.which("chromedriver"))
    return webdriver.Chrome(service=service, options=options), service


def wait_for(driver, script, timeout, poll_s):
    """Runs `script` in the page every poll_s seconds until it gives a true value, for at most
    `timeout` seconds: that value, or None when the time ran out."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(poll_s)
    return None
