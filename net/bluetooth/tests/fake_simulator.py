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
answers it as an accepting handset does. Then "call NAME" for every call.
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
    """A listening data socket and the L2CAP URL that the emulator's port rule (20000 +
    100 x the signed last address byte + the PSM) maps to it."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    port = listener.getsockname()[1]
    last = max(-128, min(127, (port - 20001) // 100))
    psm = port - 20000 - 100 * last
    url = "btl2cap://0B0D5E0000%02X:%X" % (last & 0xFF, psm)

    def accept():
        while True:
            connection, _ = listener.accept()
            connection.sendall(b"\x01\x00\x00\x00\x01")  # one framed byte: accepted
    threading.Thread(target=accept, daemon=True).start()
    return url


class Simulator:
    def __init__(self, mode, stalled, port):
        self.mode, self.stalled, self.port = mode, stalled, port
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
        }
        return answers.get(method, False)


def main():
    mode = sys.argv[1]
    server = Server(("127.0.0.1", 0), logRequests=False, allow_none=False)
    server.register_instance(Simulator(mode, sys.argv[2:], server.server_address[1]))
    print("port %d" % server.server_address[1], flush=True)
    if mode == "stall":
        print("url " + serve_data_port(), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
