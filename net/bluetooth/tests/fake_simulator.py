#!/usr/bin/env python3
"""A stand-in Bluetooth simulator on Python's XML-RPC server, for the emulator's waits.

  fake_simulator.py stall METHOD...  answers the start-up on one port (the bootstrap
                                     call names the same port as session port) and
                                     never answers a method whose name ends in one of
                                     the METHODs
  fake_simulator.py deadport         answers the bootstrap call with a port where
                                     nothing listens

Prints "port N" once it listens on 127.0.0.1 and, in the stall mode, "url URL": an
L2CAP service whose data port is the stand-in's own, which accepts every connection and
answers it as an accepting handset does; the data ports are on a base of free ports.
Then "call NAME" for every call.
"""
import socket
import socketserver
import sys
import threading
import xmlrpc.server


class Server(socketserver.ThreadingMixIn, xmlrpc.server.SimpleXMLRPCServer):
    daemon_threads = True


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serve_data_port():
    """A listening data socket, a data-port base for the stand-in's device (address
    0B0D5E0000AA) whose RFCOMM channel 1 lands on a free port, and the L2CAP URL that the
    emulator's port rule (base + 100 x the signed last address byte + the PSM) maps to
    the listening socket."""
    while True:
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        port = listener.getsockname()[1]
        base = free_port() + 8600 - 1
        last = max(-128, min(127, (port - base - 1) // 100))
        psm = port - base - 100 * last
        if base <= 65535 and 1 <= psm <= 0xFFFF:
            break
        listener.close()
    listener.listen(4)
    url = "btl2cap://0B0D5E0000%02X:%X" % (last & 0xFF, psm)

    def accept():
        while True:
            connection, _ = listener.accept()
            connection.sendall(b"\x01\x00\x00\x00\x01")  # one framed byte: accepted
    threading.Thread(target=accept, daemon=True).start()
    return base, url


class Simulator:
    def __init__(self, mode, stalled, port, base):
        self.mode, self.stalled, self.port, self.base = mode, stalled, port, base
        self.never = threading.Event()

    def _dispatch(self, method, params):
        print("call " + method, flush=True)
        if method == "DiscoveryService.launchSurrogateVStack":
            return free_port() if self.mode == "deadport" else self.port
        if any(method.endswith(name) for name in self.stalled):
            self.never.wait()
        answers = {
            "javax/bluetooth/LocalDevice.getLocalDevice": "L",
            "L.getFriendlyName": "Fake",
            "L.getBluetoothAddress": "0B0D5E0000AA",
            "L.getDeviceClass": {"majorDeviceClass": 512, "minorDeviceClass": 0, "serviceClass": 0},
            "L.getDiscoveryAgent": "D",
            "L.getDiscoverable": 0,
            "dovra/DeviceManager.getSecurityMode": 0,
            "dovra/ConnectionManager.listenSPP": {"notifier": "N", "channel": 1},
            "dovra/ConnectionManager.listenL2CAP": {"notifier": "N", "psm": 0x1001},
            "dovra/ServiceDatabase.createRecord": 0x10001,
            "dovra/ConnectionManager.connectL2CAP": "C",
            "dovra/ConnectionManager.getDataPortBase": self.base,
        }
        return answers.get(method, False)


def main():
    mode = sys.argv[1]
    server = Server(("127.0.0.1", 0), logRequests=False, allow_none=False)
    base, url = serve_data_port() if mode == "stall" else (False, None)
    server.register_instance(Simulator(mode, sys.argv[2:], server.server_address[1], base))
    print("port %d" % server.server_address[1], flush=True)
    if url:
        print("url " + url, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
