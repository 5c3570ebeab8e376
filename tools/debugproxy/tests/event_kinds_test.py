"""The event kinds the VM's agent takes but never reports (method entry and exit, field
access and modification) are refused by quor_debug_proxy with JDWP's NOT_IMPLEMENTED, so
that a debugger's method breakpoint or watchpoint fails at once instead of never firing;
the kinds the agent reports still reach it. A debugger of the test's own, against vmrun
through the proxy.

usage: event_kinds_test.py BIN_DIR CLASSES
"""
import os
import socket
import struct
import sys

import debugging as d

NOT_IMPLEMENTED = 99
# (kind, what the debugger asks for with it, the error the debugger must get)
CASES = [
    (40, "a method breakpoint (MethodEntry)", NOT_IMPLEMENTED),
    (41, "a method exit breakpoint (MethodExit)", NOT_IMPLEMENTED),
    (20, "an access watchpoint (FieldAccess)", NOT_IMPLEMENTED),
    (21, "a modification watchpoint (FieldModification)", NOT_IMPLEMENTED),
    (8, "a class-prepare request, which the agent reports", 0),
    (6, "a thread-start request, which the agent reports", 0),
]


def error_of(link, ident):
    """The error code of the reply to the packet id; the VM's events before it are passed over."""
    while True:
        got, flags, error, _ = link.packet()
        if flags & 0x80 and got == ident:
            return error


def session(bin_dir, classes, work):
    vm_port = d.free_port()
    vm = d.start_vmrun(bin_dir, work, vm_port, "-classpath", classes, "DebugMain")
    proxy, port = d.start_proxy(bin_dir, work, vm_port, classes)
    try:
        sock = socket.create_connection(("127.0.0.1", port), 30)
        sock.settimeout(30)
        sock.sendall(b"JDWP-Handshake")
        link = d.Link(sock)
        d.check(link.read(14) == b"JDWP-Handshake", "the proxy did not answer the handshake")
        for ident, (kind, what, wanted) in enumerate(CASES, 1):
            # EventRequest.Set: the kind, suspend policy none, no modifiers.
            sock.sendall(d.command(ident, 15, 1, struct.pack(">BBI", kind, 0, 0)))
            error = error_of(link, ident)
            d.check(error == wanted, "%s: error %d, not %d" % (what, error, wanted), proxy.stderr())
        sock.sendall(d.command(100, 1, 9))  # Resume: the program runs to its end
        d.check(error_of(link, 100) == 0, "Resume failed", proxy.stderr())
        d.check(vm.wait(60) == 0, "the program did not end", vm.stderr())
        sock.close()
    finally:
        proxy.end()
        vm.end()


def main():
    bin_dir, classes = (os.path.abspath(a) for a in sys.argv[1:3])
    return d.run_test("event_kinds_", lambda work: session(bin_dir, classes, work),
                      "the proxy refuses the event kinds the agent never reports, and forwards the rest")


if __name__ == "__main__":
    sys.exit(main())
