#!/usr/bin/env python3
"""Loopback peers for the HTTP tests: an HTTP or HTTPS server with fixed routes, a
CONNECT proxy and a TLS echo server. Prints "PORT n" once it listens and ends when its
standard input closes, so a test that dies takes its servers with it.

  http_test_server.py http [--record FILE]
  http_test_server.py https --cert PEM --key PEM [--record FILE]
  http_test_server.py proxy [--answer TEXT] [--record FILE]
  http_test_server.py tlsecho --cert PEM --key PEM
"""
import argparse
import os
import socket
import ssl
import sys
import threading
import time
import zlib

BIG_SIZE = 10 * 1024 * 1024


def big_body():
    block = bytes((i * 7 + 3) & 0xFF for i in range(256))
    return block * (BIG_SIZE // 256)


BIG = None
# Chunk sizes of /bigchunked, in turn: below, at and beyond a reader's buffers.
CHUNK_SIZES = (1, 8191, 32768, 32769, 100000, 5, 65536)


def chunked(body):
    out = bytearray()
    at = n = 0
    while at < len(body):
        size = min(CHUNK_SIZES[n % len(CHUNK_SIZES)], len(body) - at)
        extension = b";piece=%d" % n if n % 3 == 0 else b""
        out += b"%x%s\r\n" % (size, extension) + body[at:at + size] + b"\r\n"
        at += size
        n += 1
    return bytes(out)


def read_head(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None, b""
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    return head + b"\r\n\r\n", rest


def header_value(head, name):
    for line in head.split(b"\r\n")[1:]:
        if b":" in line:
            key, value = line.split(b":", 1)
            if key.strip().lower() == name:
                return value.strip()
    return None


def read_body(conn, head, rest):
    length = header_value(head, b"content-length")
    if length is None:
        return rest
    length = int(length)
    body = bytearray(rest)  # grows in place: a large body is not copied again at each piece
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    return bytes(body[:length])


def response(status, body, headers=()):
    reason = {200: "OK", 301: "Moved Permanently", 302: "Found", 404: "Not Found"}.get(status, "Status")
    lines = ["HTTP/1.1 %d %s" % (status, reason), "Content-Length: %d" % len(body), "Connection: close"]
    lines.extend(headers)
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


def target_path(head):
    target = head.split(b" ")[1].decode("latin-1")
    if "://" in target:
        target = "/" + target.split("://", 1)[1].partition("/")[2]
    return target.split("?")[0].split("#")[0]


def serve_http(conn, record):
    global BIG
    head, rest = read_head(conn)
    if head is None:
        return
    body = read_body(conn, head, rest)
    if record:
        with open(record, "ab") as out:
            out.write(head + body)
    path = target_path(head)
    if path == "/hello":
        conn.sendall(response(200, b"Hello, world\n", ["Content-Type: text/plain", "X-Test: yes"]))
    elif path == "/echo":
        conn.sendall(response(200, head + body, ["Content-Type: application/octet-stream"]))
    elif path == "/post":
        conn.sendall(response(200, b"got " + str(len(body)).encode() + b": " + body[:64]))
    elif path == "/crc":
        conn.sendall(response(200, b"got %d crc %08x" % (len(body), zlib.crc32(body))))
    elif path == "/chunked":
        pieces = [b"chunk one|", b"chunk two|", b"last"]
        out = b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
        for piece in pieces:
            out += b"%x\r\n%s\r\n" % (len(piece), piece)
        conn.sendall(out + b"0\r\n\r\n")
    elif path == "/redirect":
        conn.sendall(response(302, b"", ["Location: /hello"]))
    elif path == "/big":
        if BIG is None:
            BIG = big_body()
        conn.sendall(response(200, BIG, ["Content-Type: application/octet-stream"]))
    elif path == "/bigchunked":
        if BIG is None:
            BIG = big_body()
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")
        conn.sendall(chunked(BIG) + b"0\r\n\r\n")
    elif path == "/truncatedchunked":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                     b"10\r\n0123456789abcdef\r\n186a0\r\n" + b"x" * 1000)
    elif path == "/truncated":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + b"x" * 1000)
    elif path == "/interim":
        conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
        conn.sendall(response(200, b"after one interim\n", ["X-Final: yes"]))
    elif path == "/interims":
        # Each interim answer in a write of its own, as a server that is still working sends them.
        for interim in (b"HTTP/1.1 100 Continue\r\n\r\n", b"HTTP/1.1 102 Processing\r\n\r\n",
                        b"HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"):
            conn.sendall(interim)
            time.sleep(0.05)
        conn.sendall(response(200, b"after three interims\n", ["X-Final: yes"]))
    elif path == "/endlessinterims":
        conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n" * 33 + response(200, b"never read\n"))
    elif path == "/switching":
        # Switching to a protocol nobody asked for: what follows is not HTTP.
        conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\nConnection: Upgrade\r\n\r\n"
                     b"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nnot http\n")
    elif path.startswith("/status/"):
        conn.sendall(response(int(path[8:11]), b"status body"))
    else:
        conn.sendall(response(404, b"no such page"))


def relay(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve_proxy(conn, answer, record):
    head, rest = read_head(conn)
    if head is None:
        return
    if record:
        with open(record, "ab") as out:
            out.write(head)
    if not head.startswith(b"CONNECT ") or not answer.startswith("HTTP/1.0 200") and not answer.startswith("HTTP/1.1 200"):
        conn.sendall(answer.encode() + b"\r\nContent-Length: 0\r\n\r\n")
        return
    host, port = head.split(b" ")[1].decode().rsplit(":", 1)
    upstream = socket.create_connection((host, int(port)))
    conn.sendall(answer.encode() + b"\r\n\r\n")
    if rest:
        upstream.sendall(rest)
    other = threading.Thread(target=relay, args=(upstream, conn), daemon=True)
    other.start()
    relay(conn, upstream)
    other.join()
    upstream.close()


def serve_echo(conn):
    while True:
        data = conn.recv(65536)
        if not data:
            break
        conn.sendall(data)
    try:
        conn.unwrap()
    except (OSError, ssl.SSLError):
        pass


def handle(conn, args, context):
    try:
        if context is not None:
            conn = context.wrap_socket(conn, server_side=True)
        if args.mode in ("http", "https"):
            serve_http(conn, args.record)
        elif args.mode == "proxy":
            serve_proxy(conn, args.answer, args.record)
        else:
            serve_echo(conn)
    except (OSError, ssl.SSLError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["http", "https", "proxy", "tlsecho"])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--record")
    parser.add_argument("--answer", default="HTTP/1.0 200 Connection established")
    args = parser.parse_args()
    context = None
    if args.mode in ("https", "tlsecho"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, args, context), daemon=True).start()


if __name__ == "__main__":
    main()
