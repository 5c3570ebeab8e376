"""quor_debug_proxy between peers that do not keep to the protocol: a fake VM agent and a
fake debugger, both sockets of this test. Whatever they send, or fail to send, the proxy
neither crashes nor hangs: it answers what it can, and it ends within its deadlines once
a peer has broken the protocol, closed the link or stalled. A class path that cannot serve
is refused at the start; a silent connection does not hold up the debugger; without an
agent to reach the debugger's handshake goes unanswered and the proxy says why at once.

usage: hostile_peer_test.py BIN_DIR CLASSES
"""
import os
import random
import shutil
import socket
import struct
import sys
import threading
import time

import debugging as d

GREETING = b"KVM Reference Debugger Interface"
# The proxy gives a stalled peer 30 s; the test allows that and a margin.
STALL_SECONDS = 50


def header(length, ident, flags, third):
    """A packet header: third is the error code of a reply, set*256+command otherwise."""
    return struct.pack(">IIBH", length, ident, flags, third)


def reply(ident, body=b"", error=0):
    return header(11 + len(body), ident, 0x80, error) + body


def command(ident, command_set, number, body=b""):
    return header(11 + len(body), ident, 0, command_set * 256 + number) + body


def text(value):
    return struct.pack(">I", len(value)) + value


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_packet(sock):
    head = read_exactly(sock, 11)
    if head is None:
        return None
    length, ident, flags, third = struct.unpack(">IIBH", head)
    body = read_exactly(sock, length - 11) if length > 11 else b""
    return None if body is None else (ident, flags, third, body)


class FakeAgent:
    """Listens where the proxy looks for the VM; behave(sock) plays the agent's part on the
    one connection, after the proxy's greeting has been read."""

    def __init__(self, behave):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(STALL_SECONDS)
        self.port = self.listener.getsockname()[1]
        self.behave = behave
        self.sock = None
        self.error = None
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        try:
            sock, _ = self.listener.accept()
            sock.settimeout(STALL_SECONDS)
            self.sock = sock
            with sock:
                hello = read_packet(sock)
                if hello is None or hello[2] != 128 * 256 + 1:
                    self.error = "the proxy did not greet the agent: %r" % (hello,)
                    return
                self.behave(sock, hello[0])
        except OSError as e:
            self.error = "the fake agent: %s" % e
        finally:
            self.listener.close()

    def close(self):
        """Ends the connection as a VM that has gone does."""
        if self.sock:
            try:
                self.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        self.thread.join(10)


def greet(sock, ident):
    sock.sendall(reply(ident, text(GREETING)))


PROXIES = []


def start_proxy(bin_dir, work, agent, classes):
    proxy, port = d.start_proxy(bin_dir, work, agent.port, classes)
    PROXIES.append(proxy)
    return proxy, port


def attach(port):
    sock = socket.create_connection(("127.0.0.1", port), 10)
    sock.settimeout(STALL_SECONDS)
    sock.sendall(b"JDWP-Handshake")
    d.check(read_exactly(sock, 14) == b"JDWP-Handshake", "the proxy did not answer the debugger's handshake")
    return sock


def attach_unanswered(port):
    """A debugger's connection and handshake, which the proxy answers only once it has the VM."""
    sock = socket.create_connection(("127.0.0.1", port), 10)
    sock.sendall(b"JDWP-Handshake")
    return sock


def ends(proxy, what, seconds=STALL_SECONDS):
    """The proxy ends by itself within the time, not by a signal."""
    status = proxy.wait(seconds)
    d.check(status is not None, what + ": the proxy did not end", proxy.stderr())
    d.check(status >= 0, what + ": the proxy died of signal %d" % -status, proxy.stderr())
    return status


def closed_by_peer(sock, seconds=STALL_SECONDS):
    """True once the proxy has closed the debugger's link (what was still sent is read)."""
    sock.settimeout(seconds)
    try:
        while sock.recv(4096):
            pass
        return True
    except OSError:
        return False


def closed_unanswered(sock, seconds):
    """True once the proxy has closed the link without a byte for it."""
    sock.settimeout(seconds)
    try:
        return sock.recv(4096) == b""
    except OSError:
        return False


def case_agent_lies_about_length(bin_dir, classes, work):
    agent = FakeAgent(lambda s, i: (greet(s, i), s.sendall(header(0xFFFFFFF0, 1, 0, 64 * 256 + 100)), time.sleep(5)))
    proxy, port = start_proxy(bin_dir, work, agent, classes)
    debugger = attach(port)
    d.check(closed_by_peer(debugger), "a lying length: the debugger's link stayed open", proxy.stderr())
    ends(proxy, "a lying length")
    d.check("packet length" in proxy.stderr(), "a lying length: the proxy did not say why", proxy.stderr())


def case_agent_silent(bin_dir, classes, work):
    agent = FakeAgent(lambda s, i: time.sleep(2 * STALL_SECONDS))
    proxy, port = start_proxy(bin_dir, work, agent, classes)
    debugger = attach_unanswered(port)
    d.check(ends(proxy, "an agent that never greets") == 1, "an agent that never greets: the status",
            proxy.stderr())
    d.check(closed_unanswered(debugger, 10), "an agent that never greets: the debugger's link stayed open or "
            "heard the handshake")


def case_agent_not_kdwp(bin_dir, classes, work):
    agent = FakeAgent(lambda s, i: s.sendall(reply(i, text(b"something else"))))
    proxy, port = start_proxy(bin_dir, work, agent, classes)
    debugger = attach_unanswered(port)
    d.check(ends(proxy, "a peer that is no agent", 20) == 1, "a peer that is no agent: the status", proxy.stderr())
    d.check("not a KDWP debugger agent" in proxy.stderr(), "a peer that is no agent: the proxy did not say why",
            proxy.stderr())
    d.check(closed_unanswered(debugger, 10), "a peer that is no agent: the debugger heard the handshake")


def case_agent_half_packet(bin_dir, classes, work):
    def behave(sock, ident):
        greet(sock, ident)
        sock.sendall(header(100, 1, 0, 64 * 256 + 100) + b"\x02\x00\x00")
        time.sleep(2 * STALL_SECONDS)
    agent = FakeAgent(behave)
    proxy, port = start_proxy(bin_dir, work, agent, classes)
    debugger = attach(port)
    ends(proxy, "an agent that stalls within a packet")
    d.check(closed_by_peer(debugger, 10), "an agent that stalls: the debugger's link stayed open")


def case_agent_floods(bin_dir, classes, work):
    """Events as fast as the link takes them, to a debugger that reads none: the proxy keeps
    no more of them than its queue holds, ends the session and says why."""
    event = b"\x00" + struct.pack(">I", 1) + b"\x06" + struct.pack(">II", 0, 1)  # a thread start
    burst = b"".join(command(3000 + n, 64, 100, event) for n in range(10000))

    def behave(sock, ident):
        greet(sock, ident)
        for _ in range(400):  # some 100 MB at most
            sock.sendall(burst)
    agent = FakeAgent(behave)
    proxy, port = start_proxy(bin_dir, work, agent, classes)
    debugger = attach(port)
    ends(proxy, "a flood of events")
    debugger.close()
    d.check("did not take the VM's events" in proxy.stderr(), "a flood of events: the proxy did not say why",
            proxy.stderr())


def random_bytes(rng, most):
    return bytes(rng.getrandbits(8) for _ in range(rng.randrange(most)))


def case_garbage_both_ways(bin_dir, classes, work):
    """Random command bodies from the debugger; the agent answers every request with a random
    body and sends random events. Every command is answered; then the agent goes and the
    proxy tells the debugger that the VM died."""
    rng = random.Random(95)

    def behave(sock, ident):
        greet(sock, ident)
        for n in range(200):  # events of every kind with random bodies
            sock.sendall(command(1000 + n, 64, 100, random_bytes(rng, 64)))
        sock.sendall(command(2000, 64, 100, b"\x02\x7f\xff\xff\xff\x08"))  # a count that lies
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            packet = read_packet(sock)
            if packet is None:
                return
            asked, flags, third, body = packet
            if flags & 0x80:
                continue
            answer = random_bytes(rng, 48) if rng.random() < 0.8 else struct.pack(">i", -1) + random_bytes(rng, 8)
            sock.sendall(reply(asked, answer, 0 if rng.random() < 0.9 else rng.randrange(1, 600)))

    agent = FakeAgent(behave)
    proxy, port = start_proxy(bin_dir, work, agent, classes)
    debugger = attach(port)
    commands = [(1, n) for n in (1, 2, 3, 4, 7, 12, 13, 15, 17, 20, 21)] + \
               [(2, n) for n in (1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15)] + \
               [(3, 1), (6, 1), (6, 2), (6, 3), (6, 5)] + [(11, n) for n in (1, 2, 3, 4, 5, 6, 7)] + \
               [(15, 1), (15, 2), (16, 1), (16, 3), (9, 1), (10, 1), (13, 1), (14, 1), (200, 9), (0, 0)]
    pending = {}
    ident = 1
    for _ in range(6):
        for command_set, number in commands:
            body = random_bytes(rng, 40)
            if rng.random() < 0.3:  # well-formed ids of the proxy's own kinds, for deeper paths
                body = struct.pack(">QiQ", rng.randrange(1, 64), rng.randrange(-2, 64), rng.randrange(0, 64))
            debugger.sendall(command(ident, command_set, number, body))
            pending[ident] = (command_set, number)
            ident += 1
    died = False  # a random event may say that the VM died, and the proxy says so once only

    def is_death(packet):
        return not packet[1] & 0x80 and packet[2] == 64 * 256 + 100 and packet[3][5:6] == b"\x63"

    deadline = time.monotonic() + 120
    while pending and time.monotonic() < deadline:
        packet = read_packet(debugger)
        d.check(packet is not None, "garbage: the proxy closed the debugger's link with %d commands unanswered"
                % len(pending), proxy.stderr())
        if packet[1] & 0x80:
            pending.pop(packet[0], None)
        died = died or is_death(packet)
    d.check(not pending, "garbage: commands without an answer: %r" % sorted(pending.values())[:10], proxy.stderr())
    d.check(proxy.process.poll() is None, "garbage: the proxy ended", proxy.stderr())
    # The agent goes: the debugger hears that the VM died, and the proxy ends.
    agent.close()
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and not died:
        packet = read_packet(debugger)
        if packet is None:
            break
        died = is_death(packet)
    d.check(died, "garbage: no VM death once the agent went", proxy.stderr())
    d.check(ends(proxy, "garbage", 30) == 0, "garbage: the proxy's status", proxy.stderr())


def case_debugger_garbage(bin_dir, classes, work):
    agent = FakeAgent(lambda s, i: (greet(s, i), read_packet(s)))
    proxy, port = start_proxy(bin_dir, work, agent, classes)
    # A peer that is no debugger is turned away; the proxy still waits for one.
    stranger = socket.create_connection(("127.0.0.1", port), 10)
    stranger.sendall(b"GET / HTTP/1.0\r\n\r\n")
    d.check(closed_by_peer(stranger, 40), "a stranger's link stayed open", proxy.stderr())
    d.check(proxy.process.poll() is None, "the proxy ended after a stranger", proxy.stderr())
    debugger = attach(port)
    debugger.sendall(header(0x7FFFFFFF, 1, 0, 1 * 256 + 1))
    d.check(closed_by_peer(debugger), "a debugger's lying length: its link stayed open", proxy.stderr())
    ends(proxy, "a debugger's lying length", 30)


def case_bad_class_path(bin_dir, classes, work):
    """A class path that cannot serve is refused at the start, each bad entry named."""
    damaged = os.path.join(work, "damaged.jar")
    with open(damaged, "wb") as f:
        f.write(b"PK\x03\x04 this is no archive")
    missing = os.path.join(work, "missing")
    for path, said in [(missing, missing + " does not exist"),
                       (damaged, damaged + " is no JAR archive that can be read"),
                       (classes + "::" + classes, "an empty entry"),
                       (classes + ":", "an empty entry")]:
        proxy = d.Program("proxy", [os.path.join(bin_dir, "quor_debug_proxy"), "--agent", "127.0.0.1:9",
                                    "--listen", "0", "--classpath", path], work)
        PROXIES.append(proxy)
        d.check(proxy.wait(10) == 2, "--classpath %s: the proxy did not refuse it" % path, proxy.stderr())
        d.check(said in proxy.stderr(), "--classpath %s: the proxy did not say %r" % (path, said), proxy.stderr())


def case_silent_peer_before_debugger(bin_dir, classes, work):
    """A connection that says nothing does not hold up the debugger that comes after it."""
    agent = FakeAgent(lambda s, i: (greet(s, i), read_packet(s)))
    proxy, port = start_proxy(bin_dir, work, agent, classes)
    silent = socket.create_connection(("127.0.0.1", port), 10)
    time.sleep(0.5)
    began = time.monotonic()
    debugger = attach(port)
    d.check(time.monotonic() - began < 5, "the debugger waited %.1f s behind a silent peer"
            % (time.monotonic() - began), proxy.stderr())
    debugger.close()
    silent.close()
    ends(proxy, "a debugger after a silent peer")


def case_no_agent(bin_dir, classes, work):
    """Nothing listens at the agent's port: the proxy says so at once and does not answer the
    debugger's handshake, which would promise a session."""
    proxy, port = d.start_proxy(bin_dir, work, d.free_port(), classes)
    PROXIES.append(proxy)
    debugger = attach_unanswered(port)
    d.check(proxy.wait_stderr(r"does not answer", 5), "no agent: the proxy said nothing", proxy.stderr())
    debugger.settimeout(1)
    try:
        heard = debugger.recv(14)
    except socket.timeout:
        heard = None
    d.check(not heard, "no agent: the debugger heard %r" % heard, proxy.stderr())
    debugger.close()


CASES = [case_bad_class_path, case_silent_peer_before_debugger, case_no_agent, case_agent_floods, case_agent_lies_about_length, case_agent_not_kdwp, case_agent_silent, case_agent_half_packet,
         case_debugger_garbage, case_garbage_both_ways]


def main():
    bin_dir, classes = (os.path.abspath(a) for a in sys.argv[1:3])
    failed = []
    threads = []
    for case in CASES:
        work = d.work_folder("hostile_peer_")

        def run(case=case, work=work):
            began = time.monotonic()
            try:
                case(bin_dir, classes, work)
                shutil.rmtree(work, ignore_errors=True)
                print("%s: %.1f s" % (case.__name__, time.monotonic() - began), flush=True)
            except AssertionError as e:
                failed.append("%s: %s\n(its files are in %s)" % (case.__name__, e, work))
            except Exception as e:  # a broken fake peer is a failure too
                failed.append("%s: %r\n(its files are in %s)" % (case.__name__, e, work))
        # The cases wait for the proxy's deadlines: they run side by side.
        thread = threading.Thread(target=run)
        thread.start()
        threads.append(thread)
    for thread in threads:
        thread.join()
    for proxy in PROXIES:
        proxy.end()
    for line in failed:
        print("FAILED " + line)
    if not failed:
        print("the proxy neither crashed nor hung between peers that broke the protocol")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
