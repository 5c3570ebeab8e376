#!/usr/bin/env python3
"""Media programs on vmrun, as an application meets the media API: each program (a main
class of the programs' jar) prints what it saw, and the cases here check those lines.

Usage: vmrun_media_test.py VMRUN JAR CERTSTORE RESOURCES SOUND_ANALYSIS
"""
import functools
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest

VMRUN = JAR = CERTSTORE = RESOURCES = SOUND_ANALYSIS = None


def run(main_class, *args, heap="1m", timeout=60, vmrun=None, env=None):
    """The lines a program prints; the run must end by itself within `timeout` seconds."""
    result = subprocess.run([vmrun or VMRUN, "-jar", JAR, "-heapsize", heap, main_class, *args],
                            capture_output=True, text=True, timeout=timeout, env=env)
    # The platform's own log lines (a missing certificate store beside vmrun) are not the program's.
    return [line for line in result.stdout.splitlines() if not line.startswith(("ERROR:", "WARNING:"))]


class PlayerPools(unittest.TestCase):
    """Each close frees its native player at once: no pool runs out in a loop of players
    created and closed in a 1 MB heap without a collection."""

    def test_every_family_survives_many_players_created_and_closed(self):
        for family in ("wav", "midi", "smaf", "mng", "tone", "midi-device"):
            with self.subTest(family=family):
                self.assertEqual(run("PlayerPools", family), [family + " 100"])

    def test_a_capture_device_serves_one_player_at_a_time_and_says_so(self):
        for locator, device in (("capture://video", "the camera"), ("capture://barcode", "the barcode reader")):
            with self.subTest(locator=locator):
                self.assertEqual(run("PlayerPools", locator), [locator + " 100"])
                self.assertEqual(run("PlayerPools", "second", locator),
                                 ["second beside the first: javax.microedition.media.MediaException: " + device +
                                  " is in use by another player (deallocate or close that player first)",
                                  "second prefetched after the first closed"])

    def test_an_exhausted_pool_says_so(self):
        self.assertEqual(run("PlayerPools", "kept"),
                         ["kept 64: javax.microedition.media.MediaException: the sound device refused the content: it "
                          "holds at most 64 loaded sounds, and SMAF phrases or audio never beside other sounds "
                          "(deallocate or close the players that are done)"])

    def test_prefetched_effects_wait_side_by_side_and_only_playing_takes_a_slot(self):
        self.assertEqual(run("PlayerPools", "waiting"),
                         ["prefetched 20",
                          "playing 8, the next: javax.microedition.media.MediaException: the sound device plays at most "
                          "8 sounds at once (stop or close a player that plays, or wait for one to end)",
                          "the next is prefetched true",
                          "the next plays once one stopped true",
                          "the stopped one: javax.microedition.media.MediaException: the sound device plays at most 8 "
                          "sounds at once (stop or close a player that plays, or wait for one to end)"])


class PlayerEvents(unittest.TestCase):
    """What a player's listener hears, as MMAPI has it."""

    def test_muting_leaves_the_level_that_control_and_event_report(self):
        self.assertEqual(run("PlayerEvents", "volume"),
                         ["muted true level 40", "unmuted level 40", "heard volumeChanged(40) volumeChanged(40)"])

    def test_a_listener_that_throws_an_error_still_hears_the_next_event(self):
        result = subprocess.run([VMRUN, "-jar", JAR, "-heapsize", "1m", "PlayerEvents", "failing"],
                                capture_output=True, text=True, timeout=60)
        lines = result.stdout.splitlines()
        self.assertIn("heard volumeChanged(40) volumeChanged(40)", lines)
        # The program's System.err comes out beside its System.out.
        self.assertIn("Uncaught exception in a player listener: java.lang.Error: the listener fails on purpose",
                      lines)

    def test_each_loop_of_a_player_starts_and_ends_once(self):
        for resource, mime, pass_micros in (("/short.mid", "audio/midi", 200000),
                                            ("/four_colours.mng", "video/mng", 800000),
                                            ("/imagemagick.mng", "video/mng", 600000),
                                            ("/imagemagick_delays.mng", "video/mng", 1810000)):
            with self.subTest(resource=resource):
                one_pass = " started(0) endOfMedia(%d)" % pass_micros
                self.assertEqual(run("PlayerEvents", "loops", resource, mime), ["heard" + one_pass * 3 + " closed"])


class CallTimes(unittest.TestCase):
    """A sampled sound begins and ends the same time after its start() and stop(), wherever
    those calls fall between the mixer's 20 ms blocks: read back from the WAV sink sample by
    sample."""

    def test_a_wav_effect_starts_and_stops_a_steady_time_after_its_calls(self):
        import numpy as np
        import wave
        folder = tempfile.mkdtemp(prefix="media_call_times_")
        try:
            mix = os.path.join(folder, "mix.wav")
            lines = run("SoundCalls", env=dict(os.environ, QUOR_SOUND_SINK="wav:" + mix))
            self.assertEqual(lines[-1], "done", lines)
            calls = {"start": [], "stop": []}
            for line in lines[:-1]:
                name, before, after = line.split()
                calls[name].append((int(before), int(after)))
            with wave.open(mix, "rb") as w:
                rate = w.getframerate()
                left = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")[::2]
            sounding = np.flatnonzero(left)
            # The sounds, split where 50 ms or more of silence lies between two samples.
            gaps = np.flatnonzero(np.diff(sounding) > rate // 20)
            onsets = np.concatenate(([sounding[0]], sounding[gaps + 1])) * 1000.0 / rate
            ends = np.concatenate((sounding[gaps], [sounding[-1]])) * 1000.0 / rate
            self.assertEqual(len(onsets), 10, "one sound a start")
            for name, frames_ms in (("start", onsets), ("stop", ends)):
                # Each lag lies between the time at a call's start (a millisecond clock) and
                # at its end; one lag within 3 ms must fit them all.
                lowest = [ms - (after + 1) for ms, (before, after) in zip(frames_ms, calls[name])]
                highest = [ms - before for ms, (before, after) in zip(frames_ms, calls[name])]
                self.assertLess(max(lowest) - min(highest), 3.0, "%s lags after the first's: %s"
                                % (name, ["%.1f" % (high - highest[0]) for high in highest]))
        finally:
            shutil.rmtree(folder)


class ResourceServer:
    """The media resources over HTTP (or HTTPS with `context`) on a free loopback port;
    `paths` holds the paths asked for."""

    def __init__(self, context=None, directory=None):
        self.paths = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            # The types a desktop server commonly gives, whatever this machine's mime.types says.
            extensions_map = {".mid": "audio/midi", ".wav": "application/octet-stream", "": "application/octet-stream"}

            def log_message(self, *args):
                pass

            def do_GET(self):
                server.paths.append(self.path)
                super().do_GET()

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                     functools.partial(Handler, directory=directory or RESOURCES))
        if context:
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def make_identity(folder):
    """A test CA and a certificate for 127.0.0.1 that it signed (openssl), the CA in a
    certificate store beside a link of vmrun: the vmrun that trusts the server."""
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Media Test CA",
            "-keyout", "ca.key", "-out", "ca.pem")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
            "-out", "server.csr")
    with open(os.path.join(folder, "san.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
            "-extfile", "san.cnf", "-out", "server.pem")
    subprocess.run([CERTSTORE, "-I", os.path.join(folder, "ca.pem"), os.path.join(folder, "CertStoreSSL.p7b")],
                   check=True, capture_output=True)
    vmrun = os.path.join(folder, "vmrun")
    os.link(VMRUN, vmrun)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    return vmrun, context


class Locators(unittest.TestCase):
    """Players of each locator scheme the handset names: http and https from real servers on
    loopback, resource from the JAR; file is refused by name, as the lists say."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="media_locators_")
        cls.secure_vmrun, context = make_identity(cls.folder)
        cls.plain = ResourceServer()
        cls.secure = ResourceServer(context)

    @classmethod
    def tearDownClass(cls):
        cls.plain.close()
        cls.secure.close()
        shutil.rmtree(cls.folder)

    def play(self, locator, vmrun=None):
        wav = os.path.join(self.folder, "mix.wav")
        env = dict(os.environ, QUOR_SOUND_SINK="wav:" + wav)
        lines = run("Locators", "play", locator, vmrun=vmrun, env=env)
        return lines, wav

    def notes(self, wav):
        out = subprocess.run([sys.executable, SOUND_ANALYSIS, wav], capture_output=True, text=True, check=True).stdout
        return [tuple(float(v) for v in line.split()) for line in out.splitlines() if line.strip()]

    def assert_tune(self, wav):
        """tune.mid as it sounds: A4 300 ms, C5 300 ms, E5 600 ms."""
        notes = self.notes(wav)
        self.assertEqual(len(notes), 3, notes)
        for (start, duration, hz, peak), (want_hz, want_ms) in zip(notes, ((440.0, 300), (523.25, 300),
                                                                          (659.26, 600))):
            self.assertAlmostEqual(hz, want_hz, delta=want_hz * 0.01)
            self.assertAlmostEqual(duration, want_ms, delta=want_ms * 0.1)

    def test_http_and_https_content_plays_from_a_loopback_server(self):
        for server, scheme, vmrun in ((self.plain, "http", None), (self.secure, "https", self.secure_vmrun)):
            with self.subTest(scheme=scheme):
                lines, wav = self.play("%s://127.0.0.1:%d/tune.mid" % (scheme, server.port), vmrun)
                self.assertEqual(lines, ["type audio/midi duration 1200000", "ended"])
                self.assertIn("/tune.mid", server.paths)
                self.assert_tune(wav)

    def test_content_the_server_types_as_octet_stream_is_typed_by_its_bytes(self):
        lines, _ = self.play("http://127.0.0.1:%d/tone.wav" % self.plain.port)
        self.assertEqual(lines, ["type audio/x-wav duration 400000", "ended"])

    def test_a_missing_file_on_the_server_is_refused_with_its_status(self):
        lines, _ = self.play("http://127.0.0.1:%d/none.mid" % self.plain.port)
        self.assertEqual(len(lines), 1)
        self.assertRegex(lines[0], r"^refused: javax.microedition.media.MediaException: no content at .*/none.mid: "
                                   r"HTTP status 404$")

    def test_resource_content_plays_from_the_jar(self):
        lines, wav = self.play("resource:/tune.mid")
        self.assertEqual(lines, ["type audio/midi duration 1200000", "ended"])
        self.assert_tune(wav)

    def test_file_and_unknown_protocols_are_refused_by_name(self):
        for locator, protocol in (("file:///tmp/tune.mid", "file"), ("rtsp://127.0.0.1/tune", "rtsp")):
            with self.subTest(locator=locator):
                self.assertEqual(run("Locators", "play", locator),
                                 ["refused: javax.microedition.media.MediaException: no player for %s: the protocol "
                                  "%s is not supported" % (locator, protocol)])

    def test_the_protocol_and_option_lists_agree_with_what_plays(self):
        self.assertEqual(run("Locators", "lists"), [
            "protocols device capture http https resource",
            "device types audio/x-tone-seq audio/midi",
            "midi protocols device http https resource",
            "wav protocols http https resource",
            "file types",
            "https option true"])


class LargeContent(unittest.TestCase):
    """Content read whole for a player: a stream that announces no length is read in blocks,
    so an 88 KB WAV fits vmrun's default 256 KB heap; a data source is disconnected when
    its player closes."""

    def test_a_wav_of_a_third_of_the_heap_plays_from_a_stream(self):
        import numpy as np
        import wave
        folder = tempfile.mkdtemp(prefix="media_large_")
        try:
            rate = 22050
            samples = (np.sin(2 * np.pi * 440 * np.arange(rate * 2) / rate) * 12000).astype("<i2")
            with wave.open(os.path.join(folder, "big.wav"), "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(rate)
                w.writeframes(samples.tobytes())
            server = ResourceServer(directory=folder)
            try:
                url = "http://127.0.0.1:%d/big.wav" % server.port
                self.assertEqual(run("LargeContent", url, "audio/x-wav", heap="256k"), ["duration 2000000"])
            finally:
                server.close()
        finally:
            shutil.rmtree(folder)

    def test_closing_a_player_disconnects_its_data_source(self):
        self.assertEqual(run("SourceCalls"), ["calls connect start stop", "calls connect start stop disconnect closed"])


class MngThreads(unittest.TestCase):
    """One MNG player of 1 ms frames started, stopped and deallocated by three threads at
    once: every start, legal in each state it meets, starts it."""

    def test_one_player_driven_from_three_threads_starts_at_every_start(self):
        self.assertEqual(run("MngThreads", timeout=60), ["failures 0 of many starts"])


class HostilePeer:
    """A loopback HTTP server of one answer, written raw: `answer(connection)` sends the
    head and as much body as it likes; a peer that goes on sending stops when the client
    closes."""

    def __init__(self, answer):
        import socket
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.answer = answer
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.talk, args=(connection,), daemon=True).start()

    def talk(self, connection):
        with connection:
            try:
                connection.recv(65536)
                self.answer(connection)
            except OSError:
                pass

    def close(self):
        self.listener.close()


def wav_head(data_bytes):
    """The head of a 22050 Hz mono 16-bit WAV whose data chunk claims `data_bytes`."""
    import struct
    return (b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16) + b"data" + struct.pack("<I", data_bytes))


def huge_length(connection):
    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: audio/x-wav\r\nContent-Length: 2000000000\r\n\r\n" +
                       wav_head(320 << 20) + bytes(4096))
    connection.recv(1)  # stalls until the client closes


def endless_body(connection):
    connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: audio/x-wav\r\n\r\n" + wav_head(320 << 20))
    block = bytes(1 << 20)
    for _ in range(320):
        connection.sendall(block)


def lying_length(connection):
    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: audio/x-wav\r\nContent-Length: 900000\r\n\r\n" +
                       wav_head(320 << 20) + bytes(4096))


class HostileBodies(unittest.TestCase):
    """Bodies beyond what a player holds, from peers that announce a huge length, send
    without end, or announce more than they send: each player is refused with a
    MediaException that names the limit (an announced length at once), never an
    OutOfMemoryError past the application's catch of Exception."""

    LIMIT = r"at most \d+ bytes"

    def refusal(self, answer):
        peer = HostilePeer(answer)
        try:
            return run("Locators", "play", "http://127.0.0.1:%d/a.wav" % peer.port, timeout=30)
        finally:
            peer.close()

    def test_a_huge_announced_length_is_refused_at_once(self):
        import time
        started = time.monotonic()
        lines = self.refusal(huge_length)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^refused: javax.microedition.media.MediaException: content of 2000000000 bytes "
                                   r"is more than a player holds: " + self.LIMIT)
        self.assertLess(time.monotonic() - started, 10)

    def test_an_endless_body_is_cut_at_the_limit(self):
        lines = self.refusal(endless_body)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^refused: javax.microedition.media.MediaException: content of .*bytes "
                                   r"(is more than a player holds|does not fit in the memory).*" + self.LIMIT)

    def test_a_body_shorter_than_its_length_is_refused(self):
        lines = self.refusal(lying_length)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^refused: (javax.microedition.media.MediaException|java.io.IOException): ")


class HandsetMediaInfo(unittest.TestCase):
    """The handset library's internal media classes, which the handset keeps from its
    applications (vmrun runs them from the jar as a developer's program)."""

    def test_media_types_of_the_information_kinds_and_the_track_counts_of_phrase_players(self):
        self.assertEqual(run("HandsetMediaInfo"), ["info types -1 128 356 556 -1 129 130 -1",
                                                   "ext types 0 0 null null", "tracks 4 1 0"])


if __name__ == "__main__":
    VMRUN, JAR, CERTSTORE, RESOURCES, SOUND_ANALYSIS = sys.argv[1:6]
    unittest.main(argv=sys.argv[:1] + sys.argv[6:], verbosity=2)
