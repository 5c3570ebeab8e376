"""A benchmark, run by hand: what the debugger costs a program and how soon a VM stopped
for it answers. It prints

- the processor time of a busy loop (DebugLoop) under vmrun -debugger with a debugger
  attached that lets it run, beside vmrun without the debugger (both run the pre-check's
  rewritten code), so that the two differ only by what the debugger costs; the runs take
  turns, three of each, and the medians are compared, so that a shared machine's drift in
  speed does not decide (build/bin/quor_bench -debugger compares the interpreter kernels
  the same way);
- the time of 50 commands, one after the other, to a VM the debugger has suspended, and
  of the first command after a suspension (the median of ten);
- the time of the first command at a breakpoint, asked through quor_debug_proxy (the
  median of ten hits).

Read the figures with the machine's load (uptime), which it prints before and after.

usage: /usr/bin/python3 tools/debugproxy/bench/debug_bench.py build/bin build/tools/debugproxy/tests/debug_classes
"""
import os
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import debugging as d  # noqa: E402

ROUNDS = "1500"  # some half a second of the loop without the debugger
RUNS = 3
QUESTIONS = 50
SUSPENSIONS = 10


def processor_seconds(process):
    """Waits for the process; its user and system time and its exit status."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_utime + usage.ru_stime, process.returncode


def plain(bin_dir, classes):
    process = subprocess.Popen([os.path.join(bin_dir, "vmrun"), "-classpath", classes, "DebugLoop", ROUNDS],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = process.stdout.read().decode()
    seconds, status = processor_seconds(process)
    d.check(status == 0 and output.startswith("total "), "the run without the debugger failed", output)
    return seconds, output


def attach(bin_dir, classes, rounds):
    port = d.free_port()
    process = subprocess.Popen([os.path.join(bin_dir, "vmrun"), "-debugger", "-suspend", "-port", str(port),
                                "-classpath", classes, "DebugLoop", rounds],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 30
    while True:
        try:
            agent = d.Agent(port)
            break
        except OSError:
            if time.monotonic() >= deadline or process.poll() is not None:
                process.kill()
                process.wait()
                raise AssertionError("the VM did not listen")
            time.sleep(0.05)
    agent.packet()  # the VM has started, suspended
    return process, agent


def questions_while_suspended(bin_dir, classes):
    """Seconds for QUESTIONS thread-status commands, one after the other, while the debugger
    holds the VM suspended in the middle of the program."""
    process, agent = attach(bin_dir, classes, "1000000")
    try:
        agent.socket.sendall(d.command(1, 1, 9))  # resume
        agent.reply_to(1)
        time.sleep(0.2)
        agent.socket.sendall(d.command(2, 1, 8))  # suspend
        agent.reply_to(2)
        agent.socket.sendall(d.command(3, 1, 4))  # all threads
        threads = agent.reply_to(3)
        d.check(len(threads) >= 8, "no thread in the VM: %r" % threads)
        thread = threads[4:8]
        began = time.monotonic()
        for n in range(QUESTIONS):
            agent.socket.sendall(d.command(10 + n, 11, 4, thread))  # the thread's status
            agent.reply_to(10 + n)
        all_of_them = time.monotonic() - began
        firsts = []
        for n in range(SUSPENSIONS):
            ident = 1000 + 10 * n
            agent.socket.sendall(d.command(ident, 1, 9))
            agent.reply_to(ident)
            time.sleep(0.05)
            agent.socket.sendall(d.command(ident + 1, 1, 8))
            agent.reply_to(ident + 1)
            began = time.monotonic()
            agent.socket.sendall(d.command(ident + 2, 11, 4, thread))
            agent.reply_to(ident + 2)
            firsts.append(time.monotonic() - began)
        return all_of_them, sorted(firsts)[SUSPENSIONS // 2]
    finally:
        agent.close()
        process.kill()
        process.wait()


def text(value):
    return struct.pack(">I", len(value)) + value


def read_text(data, at):
    length = struct.unpack(">I", data[at:at + 4])[0]
    return data[at + 4:at + 4 + length], at + 4 + length


def questions_at_breakpoints(bin_dir, classes, work):
    """The median seconds of the first command answered after a breakpoint was hit, asked
    as a debugger does through the proxy, over ten hits."""
    port = d.free_port()
    vm = d.start_vmrun(bin_dir, work, port, "-classpath", classes, "DebugLoop", "1000000")
    proxy, proxy_port = d.start_proxy(bin_dir, work, port, classes)
    debugger = None
    try:
        debugger = socket.create_connection(("127.0.0.1", proxy_port), 10)
        debugger.settimeout(30)
        debugger.sendall(b"JDWP-Handshake")
        agent = d.Link(debugger)
        d.check(agent.read(14) == b"JDWP-Handshake", "the proxy did not answer the handshake")
        debugger.sendall(d.command(1, 1, 2, text(b"LDebugLoop;")))
        found = agent.reply_to(1)
        d.check(struct.unpack(">i", found[:4])[0] == 1, "the proxy does not know DebugLoop: %r" % found)
        class_id = found[5:9]
        debugger.sendall(d.command(2, 2, 5, class_id))
        methods = agent.reply_to(2)
        at, mix = 4, None
        for _ in range(struct.unpack(">i", methods[:4])[0]):
            method_id = methods[at:at + 4]
            name, at = read_text(methods, at + 4)
            _, at = read_text(methods, at)
            at += 4
            if name == b"mix":
                mix = method_id
        d.check(mix is not None, "the proxy names no method mix")
        location = b"\x01" + class_id + mix + struct.pack(">q", 0)
        debugger.sendall(d.command(3, 15, 1, b"\x02\x02" + struct.pack(">i", 1) + b"\x07" + location))
        agent.reply_to(3)
        firsts = []
        for n in range(SUSPENSIONS):
            ident = 100 + 10 * n
            debugger.sendall(d.command(ident, 1, 9))
            while True:  # the breakpoint's event
                _, flags, word, body = agent.packet()
                if not flags & 0x80 and word == 64 * 256 + 100 and body[5:6] == b"\x02":
                    break
            thread = body[10:14]
            began = time.monotonic()
            debugger.sendall(d.command(ident + 1, 11, 6, thread + struct.pack(">ii", 0, -1)))
            agent.reply_to(ident + 1)
            firsts.append(time.monotonic() - began)
        return sorted(firsts)[SUSPENSIONS // 2]
    finally:
        if debugger:
            debugger.close()
        proxy.end()
        vm.end()


def debugged(bin_dir, classes):
    process, agent = attach(bin_dir, classes, ROUNDS)
    try:
        agent.socket.sendall(d.command(1, 1, 9))  # resume
        agent.socket.settimeout(120)
        printed = []
        try:
            while True:
                _, flags, word, body = agent.packet()
                if flags == 0 and word == 200 * 256 + 1 and len(body) >= 4:  # console output
                    printed.append(chr(struct.unpack(">i", body[:4])[0]))
        except AssertionError:  # the VM has ended and closed the link
            pass
        agent.close()
        seconds, status = processor_seconds(process)
        d.check(status == 0, "the run with the debugger failed: %d" % status)
        return seconds, "".join(printed)
    finally:
        if process.returncode is None:
            process.kill()
            process.wait()


def load():
    with open("/proc/loadavg") as f:
        return "load average " + " ".join(f.read().split()[:3])


def measure(bin_dir, classes, work):
    print(load())
    without, with_ = [], []
    for _ in range(RUNS):
        seconds, expected = plain(bin_dir, classes)
        without.append(seconds)
        seconds, printed = debugged(bin_dir, classes)
        with_.append(seconds)
        d.check(printed == expected, "the debugged run printed something else", printed + " / " + expected)
    without.sort()
    with_.sort()
    ratio = with_[RUNS // 2] / max(without[RUNS // 2], 0.001)
    print("busy loop, processor seconds: without the debugger %s, with it %s: %.2f times as long"
          % (" ".join("%.3f" % t for t in without), " ".join("%.3f" % t for t in with_), ratio))
    seconds, first = questions_while_suspended(bin_dir, classes)
    print("%d commands to the suspended VM: %.1f ms; the first after a suspension: %.2f ms"
          % (QUESTIONS, seconds * 1000, first * 1000))
    first = questions_at_breakpoints(bin_dir, classes, work)
    print("the first command at a breakpoint, through the proxy: %.2f ms" % (first * 1000))
    print(load())


def main():
    bin_dir, classes = (os.path.abspath(a) for a in sys.argv[1:3])
    return d.run_test("debug_bench_", lambda work: measure(bin_dir, classes, work), "")


if __name__ == "__main__":
    sys.exit(main())
