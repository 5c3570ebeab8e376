"""What the debugger tests share: free ports, the VM and the proxy as processes whose
stderr is read for their notices, and jdb driven through its prompt with pexpect.

Every wait has a deadline; every process is ended by its own id when the test ends.
"""
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
# jdb's prompt: "> " while no thread is current, "KVM_main[1] " once one is.
PROMPT = r"(?:> |\S+\[\d+\] )$"
# jdb prints an event's line from another thread than its prompt, so a prompt may stand
# between the event's name and its place: "Breakpoint hit: KVM_main[1] "thread=...".
PROMPTS_WITHIN = r"(?:> |\S+\[\d+\] )*"


def require_jdb():
    """Ends the test as skipped without jdb or pexpect, saying which."""
    try:
        import pexpect  # noqa: F401
    except ImportError:
        print("python3-pexpect is not installed; skipped")
        sys.exit(SKIP)
    if shutil.which("jdb") is None:
        print("jdb is not installed (Debian: default-jdk-headless); skipped")
        sys.exit(SKIP)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def marked_line(source, marker):
    """The line of the source file that carries the marker comment."""
    with open(source) as f:
        for number, line in enumerate(f, 1):
            if line.rstrip().endswith(marker):
                return number
    raise RuntimeError("no %s in %s" % (marker, source))


class Program:
    """A process whose stdout and stderr go to files in a work folder."""

    def __init__(self, name, args, work, env=None, cwd=None):
        self.name = name
        self.stdout_path = os.path.join(work, name + ".out")
        self.stderr_path = os.path.join(work, name + ".err")
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=open(self.stdout_path, "wb"),
                                        stderr=open(self.stderr_path, "wb"), env=env, cwd=cwd or work)

    def text(self, path):
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stdout(self):
        return self.text(self.stdout_path)

    def stderr(self):
        return self.text(self.stderr_path)

    def wait_stderr(self, pattern, seconds=60):
        """The match of the pattern in stderr once it shows; None when the time is up or the
        process ended without it."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = re.search(pattern, self.stderr())
            if found:
                return found
            if self.process.poll() is not None:
                return re.search(pattern, self.stderr())
            time.sleep(0.05)
        return None

    def wait(self, seconds):
        """The exit status, or None when it is still running after the time."""
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def end(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()


def start_vmrun(bin_dir, work, port, *args, env=None):
    """vmrun waiting for its debugger on the port (-suspend), once it says so."""
    vm = Program("vmrun", [os.path.join(bin_dir, "vmrun"), "-debugger", "-suspend", "-port", str(port)] + list(args),
                 work, env=env)
    if not vm.wait_stderr(r"waiting for a debugger on 127\.0\.0\.1:%d\n" % port):
        vm.end()
        raise AssertionError("vmrun did not say it waits for a debugger:\n" + vm.stderr())
    return vm


def start_proxy(bin_dir, work, agent_port, classpath):
    """The proxy and the port it listens on for the debugger."""
    proxy = Program("proxy", [os.path.join(bin_dir, "quor_debug_proxy"), "--agent", "127.0.0.1:%d" % agent_port,
                              "--listen", "0", "--classpath", classpath], work)
    found = proxy.wait_stderr(r"listening for a debugger on 127\.0\.0\.1:(\d+)\n", 30)
    if not found:
        proxy.end()
        raise AssertionError("the proxy did not say where it listens:\n" + proxy.stderr())
    return proxy, int(found.group(1))


class Jdb:
    """jdb attached to a port; each command waits for what it should print and then for the
    next prompt."""

    def __init__(self, port, sourcepath, work):
        import pexpect
        self.pexpect = pexpect
        self.log = open(os.path.join(work, "jdb.log"), "w")
        self.child = pexpect.spawn("jdb", ["-attach", "127.0.0.1:%d" % port, "-sourcepath", sourcepath],
                                   encoding="utf-8", timeout=60, dimensions=(200, 400))
        self.child.logfile_read = self.log
        self.expect("VM Started")
        self.expect(PROMPT)

    def expect(self, pattern, seconds=60):
        try:
            self.child.expect(pattern, timeout=seconds)
        except (self.pexpect.TIMEOUT, self.pexpect.EOF):
            raise AssertionError("jdb never printed %r; it printed:\n%s" % (pattern, self.child.before))
        return self.child.before + self.child.after

    def command(self, text, shows=None, seconds=60):
        """What jdb printed for the command up to its next prompt; shows is a pattern the
        output must hold before that prompt (an event's line)."""
        self.child.sendline(text)
        printed = ""
        if shows:
            printed = self.expect(shows, seconds)
        return printed + self.expect(PROMPT, seconds)

    def expect_end(self, seconds=60):
        """jdb's words when the VM has gone, and its exit."""
        printed = self.expect("The application exited", seconds)
        self.child.expect(self.pexpect.EOF, timeout=seconds)
        return printed

    def close(self):
        if self.child.isalive():
            self.child.terminate(force=True)
        self.log.close()


def command(ident, command_set, number, body=b""):
    """A command packet."""
    return struct.pack(">IIBBB", 11 + len(body), ident, 0, command_set, number) + body


class Link:
    """A connection that carries packets, each read within the socket's time limit."""

    def __init__(self, sock):
        self.socket = sock

    def read(self, count):
        data = b""
        while len(data) < count:
            chunk = self.socket.recv(count - len(data))
            if not chunk:
                raise AssertionError("the peer closed the link")
            data += chunk
        return data

    def packet(self):
        """(id, flags, error code or set*256+command, body) of the next packet."""
        length, ident, flags, word = struct.unpack(">IIBH", self.read(11))
        return ident, flags, word, self.read(length - 11)

    def reply_to(self, ident):
        """The body of the reply to the packet id; the peer's own packets before it are passed over."""
        while True:
            got, flags, error, body = self.packet()
            if flags & 0x80 and got == ident:
                check(error == 0, "the peer answered with error %d" % error)
                return body

    def close(self):
        self.socket.close()


class Agent(Link):
    """A bare connection to the VM's debug port that greets it as a KDWP debugger does
    (set 128 command 1)."""

    GREETING = b"KVM Reference Debugger Interface"

    def __init__(self, port, seconds=30):
        super().__init__(socket.create_connection(("127.0.0.1", port), seconds))
        self.socket.settimeout(seconds)
        name = b"debugger_test"
        self.socket.sendall(command(0, 128, 1, struct.pack(">I", len(name)) + name + bytes([1, 2])))
        flags, error, reply = self.packet()[1:]
        length = struct.unpack(">I", reply[:4])[0] if len(reply) >= 4 else -1
        if flags != 0x80 or error != 0 or reply[4:4 + length] != self.GREETING:
            raise AssertionError("the VM did not answer the greeting: %r" % reply)


def work_folder(prefix):
    return tempfile.mkdtemp(prefix=prefix)


def run_test(prefix, body, passed):
    """body(work) with a fresh work folder: prints passed and removes the folder, or prints
    the failure and keeps the folder. The test's exit status."""
    work = work_folder(prefix)
    try:
        body(work)
    except AssertionError as e:
        print("FAILED: %s\n(the test's files are in %s)" % (e, work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print(passed)
    return 0


def check(condition, what, details=""):
    if not condition:
        raise AssertionError(what + ("\n" + details if details else ""))
