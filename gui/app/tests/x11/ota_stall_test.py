"""OTA Install from a web server that stalls after half the archive, in the emulator
program driven through the X server: the end key (Pause) ends the download at once and
the server gets "902 User Cancelled"; left alone, the download gives up when the server
has sent nothing for 30 s and the server gets "907 Invalid JAR". Each time the result
screen's OK leads back to the manager's menu.

    ota_stall_test.py BIN_DIR

The suite served is the bundled application's, so the install is an update of the one
-direct installs first. The screenshots are kept in QUOR_LCD_SCREENSHOT_DIR when that is set.
"""
import functools
import http.server
import os
import select
import sys
import threading
import time

import numpy

import x11_emulator

# The manager's menu colour as the 16-bit LCD shows it, and the bundled
# application's first background.
MENU, HELLO = (200, 200, 96), (0x20, 0x30, 0x40)
# A dialog's rows: the selected one and the other (a yes/no question has both, an OK
# dialog only the first, the screens of the steps under way none).
SELECTED_ROW, OTHER_ROW = (224, 208, 176), (208, 192, 176)
READ_TIMEOUT = 30


class StallingSite:
    """The descriptor (jad_text, set once the port is known), an archive whose body stops
    halfway, and the status receiver."""

    def __init__(self, jar):
        self.jad_text, self.jar = "", jar
        self.lock = threading.Condition()
        self.half_sent_at = None
        self.notifications = []  # (time, body)
        self.stopping = False
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def answer(self, status, content_type, body):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                if self.path.endswith("/app.jad"):
                    self.answer(200, "text/vnd.sun.j2me.app-descriptor", site.jad_text.encode())
                elif self.path.endswith("/app.jar"):
                    site.stall(self)
                else:
                    self.answer(404, "text/plain", b"none")

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                with site.lock:
                    site.notifications.append((time.monotonic(), body.decode("latin-1")))
                    site.lock.notify_all()
                self.answer(200, "text/plain", b"noted")

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stall(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/java-archive")
        handler.send_header("Content-Length", str(len(self.jar)))
        handler.end_headers()
        handler.wfile.write(self.jar[:len(self.jar) // 2])
        handler.wfile.flush()
        with self.lock:
            self.half_sent_at = time.monotonic()
            self.lock.notify_all()
        # Silence until the client gives up (its close makes the socket readable).
        while not self.stopping:
            readable, _, _ = select.select([handler.connection], [], [], 0.2)
            if readable and not handler.connection.recv(1, 0):
                break
        handler.close_connection = True

    def wait_for_half(self, seconds):
        with self.lock:
            self.lock.wait_for(lambda: self.half_sent_at is not None, seconds)
            return self.half_sent_at

    def wait_for_notification(self, count, seconds):
        with self.lock:
            self.lock.wait_for(lambda: len(self.notifications) >= count, seconds)
            return self.notifications[count - 1] if len(self.notifications) >= count else None

    def reset(self):
        with self.lock:
            self.half_sent_at = None

    def close(self):
        self.stopping = True
        self.server.shutdown()
        self.server.server_close()


class Run(x11_emulator.LcdRun):
    def shows(self, colour, seconds):
        """Whether the LCD's top left corner takes the colour within `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.emulator.process.poll() is None:
            corner = self.lcd()[3, 3].astype(int)
            if max(abs(corner - numpy.array(colour))) <= 12:
                return True
            time.sleep(0.2)
        return False

    def rows(self):
        """Which of the dialog rows' colours the LCD shows: (selected, other)."""
        lcd = self.lcd()
        return tuple(bool(x11_emulator.find_colour(lcd, rgb, least=200)) for rgb in (SELECTED_ROW, OTHER_ROW))

    def shows_rows(self, wanted, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.emulator.process.poll() is None:
            if self.rows() == wanted:
                return True
            time.sleep(0.2)
        return False

    def shows_question(self, seconds):
        """Whether a yes/no question is up within `seconds`."""
        return self.shows_rows((True, True), seconds)

    def shows_ok_dialog(self, seconds):
        """Whether an OK dialog (a result, an error) is up within `seconds`: a step's screen
        before it takes no key."""
        return self.shows_rows((True, False), seconds)

    def focus_lcd(self):
        """Gives the LCD window the keyboard with a click in its corner, where no row lies."""
        left, top = self.box[0], self.box[1]
        self.screen.xdotool("mousemove", left + 2, top + 2, "click", "1")
        time.sleep(0.5)


def to_the_menu(run):
    """-direct runs the bundled application; its Exit leads to the manager's menu."""
    problem = run.start_bundled_application(HELLO)
    if problem:
        return problem
    run.emulator.click(run.box)
    time.sleep(1)
    run.screen.xdotool("key", "F2")  # Exit
    if not run.shows(MENU, 30):
        return run.fail("no manager's menu after the application")
    return None


def start_download(run, site):
    """OTA Install, the OTA folder's page, its link, the domain and Yes: the archive comes."""
    site.reset()
    run.focus_lcd()
    if run.key_shows("Down") is None:
        return run.fail("the menu's selection did not move")
    if run.key_shows("Return") is None:
        return run.fail("OTA Install showed no file list")
    if run.key_shows("Return") is None:
        return run.fail("the OTA folder's page showed no links")
    run.screen.xdotool("key", "Return")
    if not run.emulator.answer_install_domain():
        return run.fail("no install-domain question for the OTA install")
    if not run.shows_question(30):
        return run.fail("no update question")
    run.shot("question")
    run.focus_lcd()
    run.screen.xdotool("key", "Return")  # Yes
    if site.wait_for_half(30) is None:
        return run.fail("the archive was not asked for")
    time.sleep(0.5)
    run.shot("downloading")  # the progress: half of the archive
    return None


def result_then_menu(run, before, seconds, name):
    """The result screen replaces the download's within `seconds`; its OK leads to the menu."""
    if run.changed_from(before, seconds) is None or not run.shows_ok_dialog(10):
        return run.fail("%s: the screen stayed on the download" % name)
    run.shot(name)
    run.focus_lcd()
    run.screen.xdotool("key", "Return")  # OK
    if not run.shows(MENU, 30):
        return run.fail("%s: no menu after the result" % name)
    return None


def check(run, site):
    # The end key ends the stalled download at once, and the server hears of it.
    problem = to_the_menu(run) or start_download(run, site)
    if problem:
        return problem
    time.sleep(1)
    before = run.lcd()
    ended_at = time.monotonic()
    run.screen.xdotool("key", "Pause")
    notification = site.wait_for_notification(1, 10)
    if notification is None:
        return run.fail("no status report within 10 s of the end key")
    if notification[1] != "902 User Cancelled":
        return run.fail("the status after the end key was %r" % notification[1])
    # Left alone, the download ends once the server has been silent for the read time-out.
    problem = (result_then_menu(run, before, max(1, 10 - (time.monotonic() - ended_at)), "cancelled")
               or start_download(run, site))
    if problem:
        return problem
    half_sent_at = site.half_sent_at
    before = run.lcd()
    notification = site.wait_for_notification(2, READ_TIMEOUT + 60)
    if notification is None:
        return run.fail("no status report %d s after the server fell silent" % (READ_TIMEOUT + 60))
    if notification[1] != "907 Invalid JAR":
        return run.fail("the status after the silence was %r" % notification[1])
    if notification[0] - half_sent_at < READ_TIMEOUT - 5:
        return run.fail("the download gave up after %.1f s of silence" % (notification[0] - half_sent_at))
    return result_then_menu(run, before, 20, "timed_out")


def serve_and_check(site, work, screen, emulator):
    # The OTA folder of the emulator's own program folder (not a link into the build).
    ota = os.path.join(emulator.program, "ota")
    if os.path.islink(ota):
        os.unlink(ota)
    os.makedirs(ota, exist_ok=True)
    with open(os.path.join(ota, "index.html"), "w") as f:
        f.write('<html><body><a href="http://127.0.0.1:%d/app.jad">Stalling server</a></body></html>\n' % site.port)
    return check(Run(screen, emulator, "ota_stall"), site)


def bundled_suite(bin_dir):
    """The bundled application's archive bytes and its descriptor's lines but MIDlet-Jar-URL."""
    hello = os.path.join(bin_dir, "apps", "hello")
    with open(os.path.join(hello, "hello.jar"), "rb") as f:
        jar = f.read()
    with open(os.path.join(hello, "hello.jad")) as f:
        return jar, [line for line in f.read().splitlines() if not line.startswith("MIDlet-Jar-URL:")]


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    jar, attributes = bundled_suite(bin_dir)
    site = StallingSite(jar)
    notify = "MIDlet-Install-Notify: http://127.0.0.1:%d/notify" % site.port
    site.jad_text = "\r\n".join(attributes + ["MIDlet-Jar-URL: app.jar", notify]) + "\r\n"
    try:
        return x11_emulator.run_session(
            bin_dir, os.path.join(bin_dir, "tests"), "ota_stall_", functools.partial(serve_and_check, site),
            "the end key ends a stalled OTA download at once; silence ends it after 30 s; the server gets each status")
    finally:
        site.close()


if __name__ == "__main__":
    sys.exit(main())
