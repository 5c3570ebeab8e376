"""The M3G files of the loader's stream tests, and Python's stock HTTP server serving them
on loopback.

    loader_files.py FOLDER          writes the files into FOLDER
    loader_files.py --serve FOLDER  writes them, serves FOLDER on a loopback port of the
                                    system's choice, prints "PORT n" and serves until its
                                    input ends

group.m3g holds a Group; outer.m3g a Group whose child is the Group of an external
reference to group.m3g on the same server; big.m3g and big_z.m3g (compressed) textures
over the RGB images of BIG_IMAGES, a file of about 135 KB, half the default heap of vmrun;
real_z.m3g textures over images of noise whose compressed section, of about 135 KB, is
half the default heap and inflates to about 211 KB, as files that outside tools export.
"""
import functools
import http.server
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from m3g_milestone import IDENTIFIER, chunk, header, node, object3d, rgb, section, transformable, u8, u32  # noqa: E402

# The images of the big files, (width, height) each, RGB: about 135 KB in all.
BIG_IMAGES = [(128, 64)] * 5 + [(64, 64)]


def cells(width, height, seed):
    """RGB bytes of 2 x 2 cells of colours that a generator picks: a texture's noise,
    which deflates to about an eighth."""
    state, colour = seed * 7 + 1, {}
    for cy in range(height // 2):
        for cx in range(width // 2):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            colour[cx, cy] = (state >> 16) & 63
    return b"".join(bytes((colour[x // 2, y // 2] * 3 + c * 50 + seed * 40) & 255 for c in range(3))
                    for y in range(height) for x in range(width))


def big_objects():
    """Header 1, then images 2.., then a texture over each (a root)."""
    images = [chunk(10, object3d(2 + i) + u8(99) + u8(0) + u32(w) + u32(h) + u32(0) + u32(w * h * 3)
                    + cells(w, h, i)) for i, (w, h) in enumerate(BIG_IMAGES)]
    textures = [chunk(17, object3d(2 + len(images) + i) + transformable() + u32(2 + i) + rgb(0) + u8(227) + u8(241)
                      + u8(241) + u8(208) + u8(210)) for i in range(len(images))]
    return b"".join(images + textures)


def noise(length, seed):
    """Bytes that deflate does not shrink, from a generator."""
    state, out = seed * 7 + 1, bytearray(length)
    for i in range(length):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out[i] = (state >> 16) & 255
    return bytes(out)


def real_objects():
    """Textures over images of noise and flat colour (about two thirds noise): an
    exporter's file whose section deflates to about 64 %."""
    sizes = [(128, 64)] * 8 + [(64, 64)]
    images = []
    for i, (w, h) in enumerate(sizes):
        n = w * h * 3
        pixels = noise(n * 64 // 100, i) + bytes(n - n * 64 // 100)
        images.append(chunk(10, object3d(2 + i) + u8(99) + u8(0) + u32(w) + u32(h) + u32(0) + u32(n) + pixels))
    textures = [chunk(17, object3d(2 + len(images) + i) + transformable() + u32(2 + i) + rgb(0) + u8(227) + u8(241)
                      + u8(241) + u8(208) + u8(210)) for i in range(len(images))]
    return b"".join(images + textures)


REAL_OBJECTS = real_objects()


def files(origin):
    """The files by name; origin is the server's "http://host:port", for the external reference."""
    return {
        "group.m3g": IDENTIFIER + section(header()) + section(chunk(9, object3d(2) + node() + u32(0))),
        "outer.m3g": IDENTIFIER + section(header(True)) + section(chunk(255, (origin + "/group.m3g\0").encode()))
        + section(chunk(9, object3d(3) + node() + u32(1) + u32(2))),
        "big.m3g": IDENTIFIER + section(header()) + section(big_objects()),
        "big_z.m3g": IDENTIFIER + section(header()) + section(big_objects(), compressed=True),
        "real_z.m3g": IDENTIFIER + section(header()) + section(REAL_OBJECTS, compressed=True),
    }


def write(folder, origin="http://127.0.0.1:0"):
    os.makedirs(folder, exist_ok=True)
    for name, data in files(origin).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


class Server:
    """Python's stock http.server on a loopback port of the system's choice, serving the
    files written for it; counts the requests it has answered."""

    def __init__(self, folder):
        self.requests = 0
        owner = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                owner.requests += 1

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.port = self.httpd.server_address[1]
        self.origin = "http://127.0.0.1:%d" % self.port
        write(folder, self.origin)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def main():
    if sys.argv[1] != "--serve":
        write(sys.argv[1])
        return 0
    server = Server(sys.argv[2])
    print("PORT %d" % server.port, flush=True)
    sys.stdin.read()
    server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
