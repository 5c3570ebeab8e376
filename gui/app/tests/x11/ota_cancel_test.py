"""OTA Install in the emulator program driven through the X server, against a server that
stalls or trickles at each step of an install: the end key (Pause) ends the step at once,
whether the descriptor, the archive or the status report is under way, for a fresh
install and for an update. The server hears "902 User Cancelled" where the descriptor
asks for reports, and the handset's application folder stays as it was.

    ota_cancel_test.py BIN_DIR

The update serves the bundled application's suite (installed first by -direct); the
fresh install serves it under another name. The screenshots are kept in
QUOR_LCD_SCREENSHOT_DIR when that is set.
"""
import functools
import hashlib
import http.server
import os
import select
import sys
import threading
import time

import x11_emulator
from ota_stall_test import MENU, Run, bundled_suite, to_the_menu

# How soon the end key must show its effect; the client asks for it every 100 ms.
AT_ONCE = 3


class Site:
    """The descriptors (by name, set once the port is known), the archive, and how the
    server misbehaves at each path: "stall" says nothing, "trickle" sends a byte a second;
    the status reports it receives, and the POSTs it never answers."""

    def __init__(self, jar):
        self.jar, self.descriptors = jar, {}
        self.behaviour = {}  # path -> "stall" or "trickle"
        self.lock = threading.Condition()
        self.requested = []  # paths, as the requests came
        self.notifications = []
        self.stopping = False
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def answer(self, content_type, body):
                how = site.behaviour.get(self.path.split("?")[0])
                head = ("HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n"
                        % (content_type, len(body))).encode() + body
                if how == "trickle":
                    site.trickle(self, head)
                elif how == "stall":
                    site.hold(self)
                else:
                    self.wfile.write(head)

            def do_GET(self):
                with site.lock:
                    site.requested.append(self.path)
                    site.lock.notify_all()
                name = self.path.rsplit("/", 1)[-1]
                if name.endswith(".jad") and name in site.descriptors:
                    self.answer("text/vnd.sun.j2me.app-descriptor", site.descriptors[name].encode())
                elif name.endswith(".jar"):
                    self.answer("application/java-archive", site.jar)
                else:
                    self.send_error(404)

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                with site.lock:
                    site.notifications.append(body.decode("latin-1"))
                    site.lock.notify_all()
                if site.behaviour.get(self.path) == "stall":
                    site.hold(self)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", "5")
                self.end_headers()
                self.wfile.write(b"noted")

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def closed_within(self, handler, seconds):
        """Whether the client closes the connection within `seconds`."""
        readable, _, _ = select.select([handler.connection], [], [], seconds)
        return bool(readable) and not handler.connection.recv(1, 0)

    def hold(self, handler):
        while not self.stopping and not self.closed_within(handler, 0.2):
            pass
        handler.close_connection = True

    def trickle(self, handler, data):
        for i in range(len(data)):
            if self.stopping:
                break
            handler.wfile.write(data[i:i + 1])
            handler.wfile.flush()
            if self.closed_within(handler, 1.0):
                break
        handler.close_connection = True

    def wait_for_request(self, suffix, seconds):
        with self.lock:
            return self.lock.wait_for(lambda: any(p.endswith(suffix) for p in self.requested), seconds)

    def wait_for_notification(self, count, seconds):
        with self.lock:
            self.lock.wait_for(lambda: len(self.notifications) >= count, seconds)
            return self.notifications[count - 1] if len(self.notifications) >= count else None

    def close(self):
        self.stopping = True
        self.server.shutdown()
        self.server.server_close()


def folder_state(folder):
    """Every file under the folder with a digest of its bytes."""
    state = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                state[os.path.relpath(path, folder)] = hashlib.sha1(f.read()).hexdigest()
    return state


def open_link(run, site, ota, descriptor):
    """OTA Install with a page that links to the descriptor, up to the link's choice."""
    with open(os.path.join(ota, "index.html"), "w") as f:
        f.write('<html><body><a href="http://127.0.0.1:%d/site/%s">Site</a></body></html>\n'
                % (site.port, descriptor))
    run.focus_lcd()
    if run.key_shows("Down") is None:
        return run.fail("the menu's selection did not move")
    if run.key_shows("Return") is None:
        return run.fail("OTA Install showed no file list")
    if run.key_shows("Return") is None:
        return run.fail("the OTA folder's page showed no links")
    run.screen.xdotool("key", "Return")
    if not site.wait_for_request(descriptor, 20):
        return run.fail("the descriptor %s was not asked for" % descriptor)
    return None


def to_the_archive(run, site, fresh):
    """The domain and the question (Yes): the archive is asked for."""
    if not run.emulator.answer_install_domain():
        return run.fail("no install-domain question")
    if not run.shows_question(30):
        return run.fail("no install question")
    run.shot("question_" + ("fresh" if fresh else "update"))
    run.focus_lcd()
    run.screen.xdotool("key", "Return")  # Yes
    if not site.wait_for_request(".jar", 20):
        return run.fail("the archive was not asked for")
    return None


def end_key_ends(run, name, seconds=AT_ONCE):
    """Presses END; the screen must change within `seconds`. The picture after, or a failure."""
    time.sleep(1.5)  # the step is well under way
    before = run.lcd()
    run.shot(name + "_before_end")
    pressed = time.monotonic()
    run.screen.xdotool("key", "Pause")
    after = run.changed_from(before, 10)
    if after is None:
        return None, run.fail("%s: the end key changed nothing" % name)
    if time.monotonic() - pressed > seconds + 0.5:
        return None, run.fail("%s: the end key took %.1f s" % (name, time.monotonic() - pressed))
    return after, None


def result_then_menu(run, name):
    """The result or error screen (an OK dialog) comes up; its OK leads to the menu."""
    if not run.shows_ok_dialog(5):
        return run.fail("%s: no result screen" % name)
    run.shot(name + "_result")
    run.focus_lcd()
    run.screen.xdotool("key", "Return")
    if not run.shows(MENU, 30):
        return run.fail("%s: no menu after the result" % name)
    return None


def check_case(run, site, ota, case):
    name, step, how, fresh = case
    descriptor = ("fresh" if fresh else "update") + "-" + step + ".jad"
    site.behaviour = {}
    site.requested.clear()
    reports = len(site.notifications)
    if step == "descriptor":
        site.behaviour["/site/" + descriptor] = how
    elif step == "archive":
        site.behaviour["/site/app.jar"] = how
    else:  # the report after the archive's end: the archive stalls, then the report does
        site.behaviour["/site/app.jar"] = "stall"
        site.behaviour["/notify"] = how
    folder = run.emulator.project_folder()
    before = folder_state(folder)
    out_before = len(run.emulator.stdout())
    problem = open_link(run, site, ota, descriptor)
    if problem:
        return problem
    if step != "descriptor":
        problem = to_the_archive(run, site, fresh)
        if problem:
            return problem
        time.sleep(1.5)
        if run.rows() == (True, True):
            return run.fail("%s: the install question stayed up during the download" % name)
    _, problem = end_key_ends(run, name)
    if problem:
        return problem
    if step == "notification":
        if site.wait_for_notification(reports + 1, AT_ONCE) != "902 User Cancelled":
            return run.fail("%s: the server heard no 902 after the end key" % name)
        _, problem = end_key_ends(run, name + "_report")
        if problem:
            return problem
    problem = result_then_menu(run, name)
    if problem:
        return problem
    said = run.emulator.stdout()[out_before:]
    if step == "descriptor":
        if "ended: the user ended it" not in said:
            return run.fail("%s: the console does not say the fetch was ended" % name)
    elif "###[AMS Install Error](09): Installation is cancelled by user." not in said:
        return run.fail("%s: the console does not say the install was cancelled" % name)
    if step == "archive" and site.wait_for_notification(reports + 1, AT_ONCE) != "902 User Cancelled":
        return run.fail("%s: the server heard no 902" % name)
    if folder_state(folder) != before:
        return run.fail("%s: the application folder changed" % name)
    return None


# (name, the step that misbehaves, how, a fresh install rather than an update)
CASES = [
    ("descriptor_stall_fresh", "descriptor", "stall", True),
    ("descriptor_trickle_update", "descriptor", "trickle", False),
    ("archive_trickle_fresh", "archive", "trickle", True),
    ("archive_stall_update", "archive", "stall", False),
    ("notification_stall_update", "notification", "stall", False),
    ("notification_stall_fresh", "notification", "stall", True),
]


def serve_and_check(site, work, screen, emulator):
    ota = os.path.join(emulator.program, "ota")
    if os.path.islink(ota):
        os.unlink(ota)
    os.makedirs(ota, exist_ok=True)
    run = Run(screen, emulator, "ota_cancel")
    problem = to_the_menu(run)
    if problem:
        return problem
    for case in CASES:
        problem = check_case(run, site, ota, case)
        if problem:
            return problem
    return None


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    jar, attributes = bundled_suite(bin_dir)
    site = Site(jar)
    notify = "MIDlet-Install-Notify: http://127.0.0.1:%d/notify" % site.port
    update = attributes + ["MIDlet-Jar-URL: app.jar", notify]
    fresh = [("MIDlet-Name: Fresh Suite" if line.startswith("MIDlet-Name:") else line) for line in update]
    for step in ("descriptor", "archive", "notification"):
        site.descriptors["update-%s.jad" % step] = "\r\n".join(update) + "\r\n"
        site.descriptors["fresh-%s.jad" % step] = "\r\n".join(fresh) + "\r\n"
    try:
        return x11_emulator.run_session(
            bin_dir, os.path.join(bin_dir, "tests"), "ota_cancel_", functools.partial(serve_and_check, site),
            "the end key ends a stalled or trickling descriptor, archive and status report at once")
    finally:
        site.close()


if __name__ == "__main__":
    sys.exit(main())
