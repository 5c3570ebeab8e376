"""An untrusted MIDlet that calls the permission store's natives to allow itself the
network for good, in the emulator program driven through the X server: its run ends
before it reaches the network, and the next run of the same suite still asks "Network
access ... Allow it?". A peer on loopback sees no request before the user's answer.

    permission_forge_test.py BIN_DIR JAR

The MIDlet is ForgeMidlet: blue while it opens the peer's URL, green once the peer
answered, red when the open failed.
"""
import functools
import http.server
import os
import sys
import threading
import time

import numpy

import x11_emulator

BLUE, GREEN, RED = x11_emulator.BLUE, x11_emulator.GREEN, x11_emulator.RED
MENU = (200, 200, 96)  # the manager's menu as the 16-bit LCD shows it


class Peer:
    """An HTTP server on a free loopback port that records when each request came."""

    def __init__(self):
        self.requests = []
        peer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                peer.requests.append(time.monotonic())
                self.send_response(200)
                self.send_header("Content-Length", "2")
                self.end_headers()
                self.wfile.write(b"ok")

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/forge" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()




WHITE = (255, 255, 255)  # the permission question's page


class Run:
    """The checks answer None when they held, else what failed in words."""

    def __init__(self, screen, emulator, peer, jad):
        self.screen, self.emulator, self.peer, self.jad = screen, emulator, peer, jad

    def lcd_picture(self):
        left, top, right, bottom = self.lcd
        return self.screen.grab()[top:bottom + 1, left:right + 1]

    def lcd_shows(self, rgb, least=400):
        return x11_emulator.find_colour(self.lcd_picture(), rgb, least=least) is not None

    def key_changes_lcd(self, key):
        """Presses key; True once the LCD shows something else."""
        before = self.lcd_picture()
        self.screen.xdotool("key", key)
        return x11_emulator.wait_until(lambda: not numpy.array_equal(self.lcd_picture(), before), 20)

    def fail(self, why):
        shot = os.path.join(self.emulator.folder, "screen.png")
        self.screen.save(shot)
        return "%s (the screen is in %s)\nstdout:\n%s\nstderr:\n%s" % (why, shot, self.emulator.stdout(),
                                                                        self.emulator.stderr())

    def forging_run_ends_unheard(self):
        self.emulator.start("-direct", self.jad)
        if not self.emulator.answer_install_domain():
            return self.fail("no install question came")
        self.lcd = self.emulator.click_lcd(BLUE)
        if not self.lcd:
            return self.fail("the MIDlet's screen never showed")
        self.screen.xdotool("key", "5")  # the MIDlet forges and opens
        # The run ends when the forging class loads: the blue screen gives way to the
        # handset's notice (or its menu) and never turns green.
        if not x11_emulator.wait_until(lambda: not self.lcd_shows(BLUE), 30):
            return self.fail("the forging run did not end")
        if self.peer.requests or self.lcd_shows(GREEN):
            return self.fail("the forging MIDlet reached the peer without a question")
        if not x11_emulator.wait_until(lambda: self.lcd_shows(MENU), 5):
            self.screen.xdotool("key", "Return")  # the notice's OK
        if not x11_emulator.wait_until(lambda: self.lcd_shows(MENU), 30):
            return self.fail("the manager's menu did not come back after the forging run")
        return None

    def next_run_asks_before_the_network(self):
        # Launch is the fifth row of the menu; the suite is the only application.
        for key in ("Down", "Down", "Down", "Down", "Return"):
            if not self.key_changes_lcd(key):
                return self.fail("the manager's menu did not take the key " + key)
        self.screen.xdotool("key", "Return")
        # The second run asks at once: the question's white page fills the screen, and the
        # peer hears nothing until it is answered.
        if not x11_emulator.wait_until(lambda: self.lcd_shows(WHITE, least=20000), 60) or self.lcd_shows(GREEN):
            return self.fail("no permission question came")
        time.sleep(2)  # a while in which nothing may reach the peer
        if self.peer.requests:
            return self.fail("the peer was reached before the question was answered")
        answered = time.monotonic()
        self.screen.xdotool("key", "F2")  # the preselected answer: allow this time
        if not self.emulator.wait_for_colour(GREEN, 30):
            return self.fail("the allowed open did not reach the peer")
        if len(self.peer.requests) != 1 or self.peer.requests[0] < answered:
            return self.fail("the peer saw %d requests, not one after the answer" % len(self.peer.requests))
        return None


def check(jar, work, screen, emulator):
    peer = Peer()
    try:
        jad = x11_emulator.write_descriptor(work, jar, "Forge", "Quor", "1.0", "ForgeMidlet",
                                            "Peer-URL: %s\n" % peer.url)
        run = Run(screen, emulator, peer, jad)
        return run.forging_run_ends_unheard() or run.next_run_asks_before_the_network()
    finally:
        peer.close()


def main():
    bin_dir, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "permission_forge_", functools.partial(check, jar),
        "the forging run ended before the network; the next run asked before the peer heard anything")


if __name__ == "__main__":
    sys.exit(main())
