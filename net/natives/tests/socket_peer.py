"""The plain-socket peer of the emulator test: a TCP listener and a UDP socket on
loopback (their ports on the first line), then a client of the handset's server socket
at the port given on standard input. Prints every byte string it receives."""
import socket
import sys

LIMIT = 60


def read_line(connection):
    data = b""
    while not data.endswith(b"\n"):
        piece = connection.recv(1)
        if not piece:
            break
        data += piece
    return data


def main():
    tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    tcp.bind(("127.0.0.1", 0))
    tcp.listen(1)
    tcp.settimeout(LIMIT)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", 0))
    udp.settimeout(LIMIT)
    print("PORTS %d %d" % (tcp.getsockname()[1], udp.getsockname()[1]), flush=True)

    connection, address = tcp.accept()
    connection.settimeout(LIMIT)
    print("tcp got %r from %s" % (read_line(connection), address[0]), flush=True)
    connection.sendall(b"hello from the tcp peer\n")
    rest = connection.recv(100)
    print("tcp then %r" % rest, flush=True)
    connection.close()

    data, address = udp.recvfrom(65535)
    print("udp got %r from %s" % (data, address[0]), flush=True)
    udp.sendto(b"hello from the udp peer", address)

    words = sys.stdin.readline().split()
    client = socket.create_connection(("127.0.0.1", int(words[1])), timeout=LIMIT)
    client.sendall(b"hello server\n")
    answer = b""
    while True:
        piece = client.recv(100)
        if not piece:
            break
        answer += piece
    print("client got %r" % answer, flush=True)
    client.close()


if __name__ == "__main__":
    main()
