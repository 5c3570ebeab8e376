#!/usr/bin/env python3
"""A stand-in Bluetooth simulator on Python's XML-RPC server, for the emulator's waits.

  fake_simulator.py stall METHOD...  answers the start-up on one port (the bootstrap
                                     call names the same port as session port) and
                                     never answers a method whose name ends in one of
                                     the METHODs
  fake_simulator.py deadport         answers the bootstrap call with a port where
                                     nothing listens

Prints "port N" once it listens on 127.0.0.1, then "call NAME" for every call.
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
        }
        return answers.get(method, False)


def main():
    mode = sys.argv[1]
    server = Server(("127.0.0.1", 0), logRequests=False, allow_none=False)
    server.register_instance(Simulator(mode, sys.argv[2:], server.server_address[1]))
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
