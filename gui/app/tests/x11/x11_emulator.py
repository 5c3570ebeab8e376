"""The emulator program on a virtual X screen of its own, driven as a user drives it.

Xvfb picks a free display itself (-displayfd); the emulator runs from a private copy of
the program folder (hard links and symbolic links into build/bin) so that its start-up
file, default project and saved layout belong to the test alone; keys and clicks go
through the X server with xdotool, and the screen is read back with ImageMagick's import.
A test that needs no keys runs the program on Qt's offscreen platform (Offscreen) and
reads what the application printed in the project's console log (use_test_project).
run_session is a test's frame: its work folder, its screen and its emulator, kept when it fails.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
BLUE, GREEN, RED = (0, 0, 255), (0, 255, 0), (255, 0, 0)  # the test MIDlets' screens


def require_tools():
    """Ends the test as skipped when the X tools are missing, saying which; under CI
    (CI=true, as .ci/run sets) as failed, since there a skip would hide that nothing ran."""
    missing = [tool for tool in ("Xvfb", "xdotool", "import") if shutil.which(tool) is None]
    if missing:
        if os.environ.get("CI") == "true":
            print("not installed: %s (Debian: xvfb, xdotool, imagemagick); CI=true, so the test fails "
                  "rather than skip" % ", ".join(missing))
            sys.exit(1)
        print("not installed: %s (Debian: xvfb, xdotool, imagemagick); skipped" % ", ".join(missing))
        sys.exit(SKIP)


class Screen:
    """One Xvfb server; `display` is its name (":N"). It keeps its state (a keymap a test
    changed, say) when its last client goes, where a server would otherwise start afresh."""

    def __init__(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.strip().decode()
        self.width, self.height = width, height

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(), check=True, timeout=20)

    def grab(self):
        """The whole screen as an array of rows of RGB pixels."""
        import numpy  # here: the offscreen runs read no pixels
        ppm = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True, timeout=30).stdout
        fields, at = [], 0
        while len(fields) < 4:  # magic, width, height, maximum
            while ppm[at:at + 1].isspace():
                at += 1
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        width, height = int(fields[1]), int(fields[2])
        pixels = numpy.frombuffer(ppm, dtype=numpy.uint8, count=width * height * 3, offset=at + 1)
        return pixels.reshape(height, width, 3)

    def save(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True, timeout=30)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Offscreen:
    """No screen at all: Qt's offscreen platform, for a run read from its console and
    output alone (it needs none of the X tools)."""

    def env(self):
        env = dict(os.environ)
        env["QT_QPA_PLATFORM"] = "offscreen"
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        return env

    def close(self):
        pass


def wait_until(condition, seconds):
    """True once condition() holds, polled every 0.3 s; False after `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.3)
    return False


def find_colour(image, rgb, tolerance=12, least=400):
    """The bounding box (left, top, right, bottom) of the pixels of one colour, or None."""
    import numpy
    difference = numpy.abs(image.astype(numpy.int16) - numpy.array(rgb, dtype=numpy.int16)).max(axis=2)
    rows, columns = numpy.nonzero(difference <= tolerance)
    if len(rows) < least:
        return None
    return int(columns.min()), int(rows.min()), int(columns.max()), int(rows.max())


class Emulator:
    """quor_emulator from a private program folder, on `screen`."""

    def __init__(self, bin_dir, screen, work_dir):
        self.screen = screen
        self.folder = os.path.abspath(tempfile.mkdtemp(prefix="x11_emulator_", dir=work_dir))
        bin_dir = os.path.abspath(bin_dir)
        self.program = os.path.join(self.folder, "bin")
        os.mkdir(self.program)
        for name in os.listdir(bin_dir):
            if name in ("tests", "projects", "quor_startup.conf", "fuzz"):
                continue
            source = os.path.join(bin_dir, name)
            target = os.path.join(self.program, name)
            if name == "resource":
                shutil.copytree(source, target, symlinks=True)  # the project's files are written there
            elif os.path.isdir(source):
                os.symlink(source, target)
            else:
                try:
                    os.link(source, target)  # /proc/self/exe then names the private folder
                except OSError:
                    shutil.copy2(source, target)
        subprocess.run([os.path.join(bin_dir, "tools", "quor_default_project"), self.program], check=True,
                       stdout=subprocess.DEVNULL, timeout=60)
        self.home = os.path.join(self.folder, "home")
        os.mkdir(self.home)
        self.process = None

    def use_test_project(self, test_project, *settings, domain="untrusted"):
        """Replaces the default project by quor_test_project's: the console in log.txt, the
        settings named, and no install question, every install taking `domain` ("untrusted"
        or "trusted"); with domain None the install asks, as a new project does."""
        domains = [domain] if domain else []
        subprocess.run([test_project, self.program, "console-log"] + domains + list(settings), check=True,
                       timeout=60)

    def project_folder(self):
        return os.path.join(self.program, "projects", "default")

    def log(self):
        """The project's console log so far ("" before the first line)."""
        try:
            with open(os.path.join(self.project_folder(), "log.txt"), "rb") as f:
                return f.read().decode("shift_jis", "replace")
        except FileNotFoundError:
            return ""

    def wait_log(self, text, seconds, after=0):
        """True once the log holds text past its first `after` characters; False after
        `seconds` or when the program has ended without it."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ended = self.process.poll() is not None
            if text in self.log()[after:]:
                return True
            if ended:
                return False
            time.sleep(0.1)
        return False

    def kill(self):
        """Ends the program at once (SIGKILL), keeping its folder for the next start."""
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        if self.process:
            self.process.wait()

    def start(self, *args, cwd=None):
        env = self.screen.env()
        env["HOME"] = self.home
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, ".config")
        env["XDG_DATA_HOME"] = os.path.join(self.home, ".local", "share")
        self.stdout_path = os.path.join(self.folder, "stdout.txt")
        self.stderr_path = os.path.join(self.folder, "stderr.txt")
        self.process = subprocess.Popen([os.path.join(self.program, "quor_emulator")] + list(args),
                                        cwd=cwd or self.folder, env=env, stdin=subprocess.DEVNULL,
                                        stdout=open(self.stdout_path, "wb"), stderr=open(self.stderr_path, "wb"))

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def console(self):
        """What the application printed, when the project logs the console to its file (the
        test project's "console-log"); empty before the first line."""
        return self.log()

    def wait_for_colour(self, rgb, seconds, least=400):
        """The box of a colour once the screen shows it; None after `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return None
            box = find_colour(self.screen.grab(), rgb, least=least)
            if box:
                return box
            time.sleep(0.3)
        return None

    def wait_for_verdict(self, seconds=20):
        """A test MIDlet's verdict: True once its screen is green, False once red, None if
        neither shows within `seconds` (the screen is saved beside the program then)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            image = self.screen.grab()
            if find_colour(image, GREEN):
                return True
            if find_colour(image, RED):
                break
            time.sleep(0.3)
        self.shot = os.path.join(self.folder, "screen.png")
        self.screen.save(self.shot)
        return False if find_colour(self.screen.grab(), RED) else None

    def answer_install_domain(self, seconds=90):
        """Takes the first domain (Untrusted) in the install's domain question; False when
        no question came."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^セキュリティ$"],
                                   env=self.screen.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   timeout=20).stdout.split()
            for window in found:
                # Real key events (XTEST) to the focused dialog: Qt drops sent ones.
                answered = subprocess.run(["xdotool", "windowfocus", "--sync", window.decode(), "key", "Return"],
                                          env=self.screen.env(), stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, timeout=20).returncode == 0
                if answered:
                    return True
            time.sleep(0.3)
        return False

    def click(self, box):
        x, y = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
        self.screen.xdotool("mousemove", x, y, "click", "1")

    def click_lcd(self, rgb=BLUE, seconds=90, least=400):
        """Once the application's first screen shows in the colour, clicks it, so that the
        LCD window takes the keyboard; the screen's box, or None when it never showed."""
        box = self.wait_for_colour(rgb, seconds, least=least)
        if box:
            self.click(box)
            time.sleep(0.5)
        return box

    def close(self, keep=False):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        if not keep:
            shutil.rmtree(self.folder, ignore_errors=True)


class LcdRun:
    """An emulator on its screen (a session's), watched through its LCD: `box` (left, top,
    right, bottom on the screen) once the test has found it. Screenshots named
    PREFIX_NAME.png are kept in QUOR_LCD_SCREENSHOT_DIR when that is set. What a check
    answers is None when it held, else what failed in words (fail's)."""

    def __init__(self, screen, emulator, prefix):
        self.screen, self.emulator = screen, emulator
        self.shots = os.environ.get("QUOR_LCD_SCREENSHOT_DIR")
        self.prefix = prefix
        self.box = None

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            self.screen.save(os.path.join(self.shots, "%s_%s.png" % (self.prefix, name)))

    def start_bundled_application(self, background):
        """quor_emulator -direct: the bundled application, installed in the first domain,
        until its screen of the given background shows, which gives `box`; None, or why
        either never came."""
        self.emulator.start("-direct")
        if not self.emulator.answer_install_domain():
            return self.fail("no install-domain question")
        self.box = self.emulator.wait_for_colour(background, 90, least=4000)
        if not self.box:
            return self.fail("the bundled application's screen never showed")
        time.sleep(1)
        return None

    def lcd(self):
        left, top, right, bottom = self.box
        return self.screen.grab()[top:bottom + 1, left:right + 1].copy()

    def changed_from(self, before, seconds=20):
        """The LCD picture once it differs from `before` and has settled; None if it never does."""
        import numpy
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.emulator.process.poll() is None:
            if not numpy.array_equal(self.lcd(), before):
                time.sleep(0.5)  # the whole repaint
                return self.lcd()
            time.sleep(0.2)
        return None

    def key_shows(self, key, before=None, seconds=20):
        """Presses key; the LCD picture once it differs from `before` (by default what it
        showed before the key), None if it never does."""
        if before is None:
            before = self.lcd()
        self.screen.xdotool("key", key)
        return self.changed_from(before, seconds)

    def fail(self, why):
        """Why, with the program's output (the screen is kept as the shot "failure")."""
        self.shot("failure")
        return "%s\nstdout:\n%s\nstderr:\n%s" % (why, self.emulator.stdout(), self.emulator.stderr())


# What the installer requires a descriptor itself to name, as the handset does.
PROFILE_ATTRIBUTES = "MicroEdition-Configuration: CLDC-1.1\nMicroEdition-Profile: MIDP-2.0\n"


def write_descriptor(folder, jar, name, vendor, version, midlet, extra=""):
    """A JAD beside nothing in particular, naming the jar by absolute path."""
    path = os.path.join(folder, name.lower() + ".jad")
    with open(path, "w") as f:
        f.write("MIDlet-Name: %s\nMIDlet-Vendor: %s\nMIDlet-Version: %s\nMIDlet-Jar-URL: %s\n"
                "MIDlet-Jar-Size: %d\nMIDlet-1: %s, , %s\n%s%s" % (name, vendor, version, jar, os.path.getsize(jar),
                                                                name, midlet, PROFILE_ATTRIBUTES, extra))
    return path


def run_session(bin_dir, beside, prefix, body, passed, screen=Screen):
    """The frame of a test on the emulator program: a private work folder in the folder
    `beside` (the jar's, or the build's tests folder), a screen of its own (`screen`:
    Screen, an X server, or Offscreen for a test read from the console and the output
    alone) and an Emulator from bin_dir on it. body(work, screen, emulator) answers None
    when the test passed, else what failed in words (or raises AssertionError with them).
    Prints `passed` or the failure; removes the folders when the test passed, keeps them
    otherwise and says where. Returns the process's exit status."""
    kind = screen
    if kind is Screen:
        require_tools()
    work = os.path.abspath(tempfile.mkdtemp(prefix=prefix, dir=beside))
    screen = kind()
    failed = True
    try:
        emulator = Emulator(bin_dir, screen, work)
        try:
            try:
                problem = body(work, screen, emulator)
            except AssertionError as e:
                problem = str(e) or "an assertion failed"
            failed = problem is not None
        finally:
            emulator.close(keep=failed)
    finally:
        screen.close()
    if failed:
        print("%s\n(the test's files are in %s)" % (problem, work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print(passed)
    return 0


def run_verdict_test(prefix, name, midlet, press_keys, passed, failed):
    """The whole of a test whose MIDlet shows blue, takes keys and then shows its verdict
    in green or red: installs the jar named on the command line (BIN_DIR JAR) with -direct,
    gives the LCD window the keyboard once the blue screen shows, calls press_keys(screen)
    and prints `passed` or `failed` (with the colour seen and the saved screen). Returns
    the process's exit status; the work folder is kept when the test fails."""
    bin_dir, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

    def verdict(work, screen, emulator):
        emulator.start("-direct", write_descriptor(work, jar, name, "Quor", "1.0", midlet))
        if not emulator.answer_install_domain():
            return "no install question came; stderr:\n" + emulator.stderr()
        if not emulator.click_lcd(BLUE):
            return "the canvas never showed; stderr:\n" + emulator.stderr()
        press_keys(screen)
        shown = emulator.wait_for_verdict()
        if not shown:
            return "%s (%s); the screen is in %s" % (failed, "red" if shown is False else "no verdict", emulator.shot)
        return None
    return run_session(bin_dir, os.path.dirname(jar), prefix, verdict, passed)
