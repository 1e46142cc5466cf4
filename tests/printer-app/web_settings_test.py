#!/usr/bin/python3
"""The printer application's web pages in a real browser.

Debian's Chromium, headless, driven over the Chrome DevTools protocol: the settings page refuses
a visitor without the administrator's login; with it, the device URI is changed, the printer's
public key uploaded (and a wrong key file refused with a clear message), a default changed on
PAPPL's Printing Defaults page, and the next job shows all three: it reaches the new device, its
password opens with the uploaded key's private half, and it is stapled.

Usage: web_settings_test.py PRINTER_APP JOBSTREAM_INSPECT SOURCE_DIR
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

import websocket

APP, INSPECT, SOURCE = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)
KEYS = os.path.join(SOURCE or ".", "tests", "fixtures", "keys")
PASSWORD = "correct horse battery"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Listener:
    """An AppSocket printer: keeps what each connection sent."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(5)
        self.port = self.sock.getsockname()[1]
        self.streams = []
        self.cond = threading.Condition()
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            data = b""
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                data += chunk
            conn.close()
            with self.cond:
                self.streams.append(data)
                self.cond.notify_all()

    def next_stream(self, seconds=60):
        with self.cond:
            deadline = time.time() + seconds
            while True:
                full = [s for s in self.streams if s]
                if full:
                    self.streams.remove(full[0])
                    return full[0]
                left = deadline - time.time()
                if left <= 0:
                    return None
                self.cond.wait(left)


class Browser:
    """One Chromium page, driven over its DevTools socket."""

    def __init__(self, folder):
        self.profile = os.path.join(folder, "chrome")
        self.proc = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
             "--no-first-run", "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and os.path.getsize(port_file) > 0:
                break
            time.sleep(0.1)
        with open(port_file) as f:
            port = int(f.read().split()[0])
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(p for p in pages if p["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0
        self.events = []
        self.credentials = None  # (user, password) or None to cancel
        self.call("Page.enable")
        self.call("Fetch.enable", {"handleAuthRequests": True, "patterns": [{"urlPattern": "*"}]})

    def close(self):
        self.ws.close()
        self.proc.terminate()
        self.proc.wait(10)

    def _handle(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Fetch.requestPaused":
            self._send("Fetch.continueRequest", {"requestId": params["requestId"]})
        elif method == "Fetch.authRequired":
            if self.credentials:
                user, password = self.credentials
                answer = {"response": "ProvideCredentials", "username": user, "password": password}
                # A wrong login is asked for again: give it once only.
                self.credentials = None if password != PASSWORD else self.credentials
            else:
                answer = {"response": "CancelAuth"}
            self._send("Fetch.continueWithAuth",
                       {"requestId": params["requestId"], "authChallengeResponse": answer})
        else:
            self.events.append(message)

    def _send(self, method, params=None):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params or {}}))
        return self.next_id

    def call(self, method, params=None):
        wanted = self._send(method, params)
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self._handle(message)

    def wait_for_load(self, seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            for i, event in enumerate(self.events):
                if event.get("method") == "Page.loadEventFired":
                    del self.events[: i + 1]
                    return
            self.ws.settimeout(max(0.1, deadline - time.time()))
            try:
                self._handle(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                break
        raise TimeoutError("the page did not load")

    def go(self, url):
        self.events.clear()
        self.call("Page.navigate", {"url": url})
        self.wait_for_load()

    def js(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def click_and_wait(self, selector):
        self.events.clear()
        self.js(f"document.querySelector('{selector}').click()")
        self.wait_for_load()

    def set_file(self, selector, path):
        root = self.call("DOM.getDocument")["root"]["nodeId"]
        node = self.call("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
        self.call("DOM.setFileInputFiles", {"nodeId": node, "files": [path]})


class WebSettings(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vqpweb-")
        cls.env = dict(os.environ, SNAP_COMMON=cls.folder, TMPDIR=cls.folder,
                       VELMORA_PPD_PATH=os.path.join(SOURCE, "samples"),
                       VELMORA_PDFDRIVER_CONF=os.path.join(cls.folder, "pdfdriver.conf"))
        # No printer key in the configuration: the built-in one applies until a key is uploaded.
        with open(cls.env["VELMORA_PDFDRIVER_CONF"], "w") as f:
            f.write("converter_dir = /usr/lib/cups/filter/\n"
                    f"conversion_tables = {SOURCE}/packaging/velmora.convs\n")
        password_file = os.path.join(cls.folder, "admin-password")
        with open(password_file, "w") as f:
            f.write(PASSWORD + "\n")
        os.chmod(password_file, 0o600)
        cls.port = free_port()
        cls.base = f"http://localhost:{cls.port}"
        cls.server = subprocess.Popen(
            [APP, "server", "-o", f"server-port={cls.port}", "-o", "listen-hostname=localhost",
             "-o", f"log-file={cls.folder}/app.log", "-o", "log-level=info",
             "-o", f"spool-directory={cls.folder}/spool", "-o", f"state-file={cls.folder}/app.state",
             "-o", f"admin-password-file={password_file}"],
            env=cls.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", cls.port), 1).close()
                break
            except OSError:
                time.sleep(0.1)
        cls.printer = Listener()
        # The printer starts on a device where nothing listens; the web page points it right.
        # PAPPL's command-line client leaves its options to the exit; under LeakSanitizer that
        # would fail the command, not the application.
        client_env = dict(cls.env, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        subprocess.run([APP, "add", "-d", "office", "-m", "velmora-sample", "-v",
                        f"socket://127.0.0.1:{free_port()}"], env=client_env, check=True)
        cls.browser = Browser(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.terminate()
        cls.server.wait(10)
        if not os.environ.get("VQ_E2E_KEEP"):
            shutil.rmtree(cls.folder, ignore_errors=True)

    def login(self, password=PASSWORD):
        self.browser.credentials = ("admin", password) if password else None

    def status(self):
        return (self.browser.js("document.querySelector('#status')?.innerText || ''"),
                self.browser.js("document.querySelector('#status')?.dataset.failed"))

    def test_1_pages_refuse_a_visitor_without_the_login(self):
        for password in (None, "wrong password"):
            self.login(password)
            for page in ("/office/velmora", "/office/printing"):
                self.browser.go(self.base + page)
                body = self.browser.js("document.body.innerText")
                self.assertIn("401", body, page)
                self.assertEqual(self.browser.js("document.querySelectorAll('form').length"), 0,
                                 body)

    def test_2_settings_take_effect_on_the_next_job(self):
        self.login()
        self.browser.go(self.base + "/office/velmora")
        self.assertIn("No key uploaded", self.browser.js("document.querySelector('#key-state').innerText"))

        # A wrong key file is refused with a clear message, and nothing is stored.
        for name, words in (("printer-test-private.pem", "private key"),
                            ("printer-test-public.b64.missing", None)):
            path = os.path.join(KEYS, name)
            if not os.path.exists(path):
                path = os.path.join(self.folder, "not-a-key.pem")
                with open(path, "w") as f:
                    f.write("-----BEGIN PUBLIC KEY-----\nbm90IGEga2V5\n-----END PUBLIC KEY-----\n")
                words = "not an RSA public key"
            self.browser.set_file("#key-file", path)
            self.browser.click_and_wait("#upload-key")
            text, failed = self.status()
            self.assertEqual(failed, "true", text)
            self.assertIn(words, text)
        self.assertIn("No key uploaded", self.browser.js("document.querySelector('#key-state').innerText"))

        self.browser.set_file("#key-file", os.path.join(KEYS, "printer-test-public.pem"))
        self.browser.click_and_wait("#upload-key")
        text, failed = self.status()
        self.assertEqual(failed, "false", text)
        self.assertRegex(self.browser.js("document.querySelector('#key-fingerprint').innerText"),
                         "^[0-9A-F]{64}$")

        # A device URI that is no socket:// is refused; the listener's is taken.
        self.browser.js("document.querySelector('#device-uri').value = 'file:///etc/passwd'")
        self.browser.click_and_wait("#save-device")
        self.assertEqual(self.status()[1], "true")
        self.browser.js(f"document.querySelector('#device-uri').value = "
                        f"'socket://127.0.0.1:{self.printer.port}'")
        self.browser.click_and_wait("#save-device")
        text, failed = self.status()
        self.assertEqual(failed, "false", text)
        self.assertEqual(self.browser.js("document.querySelector('#device-uri').value"),
                         f"socket://127.0.0.1:{self.printer.port}")

        # A default on PAPPL's Printing Defaults page: staple top left.
        self.browser.click_and_wait("#defaults-link")
        self.assertTrue(self.browser.js(
            "(() => { const s = document.querySelector('select[name=\"velmora-staple\"]');"
            " s.value = 'upper-left-single-port'; return s.value === 'upper-left-single-port'; })()"))
        self.browser.events.clear()
        self.browser.js("document.querySelector('select[name=\"velmora-staple\"]').form.submit()")
        self.browser.wait_for_load()
        self.browser.go(self.base + "/office/printing")
        self.assertEqual(self.browser.js(
            "document.querySelector('select[name=\"velmora-staple\"]').value"),
            "upper-left-single-port")

        # The next job: to the new device, password for the uploaded key, stapled.
        test = os.path.join(self.folder, "print.test")
        with open(test, "w") as f:
            f.write('{\n OPERATION Print-Job\n GROUP operation-attributes-tag\n'
                    ' ATTR charset attributes-charset utf-8\n'
                    ' ATTR naturalLanguage attributes-natural-language en\n'
                    ' ATTR uri printer-uri $uri\n ATTR name requesting-user-name alice\n'
                    ' ATTR mimeMediaType document-format application/pdf\n'
                    ' ATTR octetString velmora-accounting-password "Web-Pw-771"\n'
                    ' GROUP job-attributes-tag\n ATTR name job-account-id SALES-42\n'
                    ' FILE $filename\n STATUS successful-ok\n}\n')
        subprocess.run(["ipptool", "-t", "-f", os.path.join(SOURCE, "samples", "sample.pdf"),
                        f"ipp://localhost:{self.port}/ipp/print/office", test], check=True,
                       stdout=subprocess.DEVNULL)
        stream = self.printer.next_stream()
        self.assertIsNotNone(stream, "no job stream reached the new device")
        path = os.path.join(self.folder, "job.prn")
        with open(path, "wb") as f:
            f.write(stream)
        report = json.loads(subprocess.run(
            [INSPECT, "--json", "--key", os.path.join(KEYS, "printer-test-private.pem"), path],
            check=True, capture_output=True, text=True).stdout)
        self.assertIn("Web-Pw-771", json.dumps(report))
        self.assertIn("StapleTopLeft", json.dumps(report))


if __name__ == "__main__":
    if shutil.which("chromium") is None:
        print("chromium is not installed; skipped")
        sys.exit(0)
    unittest.main(argv=sys.argv[:1], verbosity=2)
