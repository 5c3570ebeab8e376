#!/usr/bin/env python3
"""Every native an application can reach, called with forged arguments, each method in a
vmrun child of its own so that a crash names the method and the row.

    forged_natives_test.py VMRUN APPLICATION_REACH CLASSES_JAR HARNESS_JAVA ECJ... --jar JAR...

The natives are read from the class library jar: public natives, and protected ones of
classes an application can subclass, in public classes that some kind of application may
use as the emulator's own module start decides it (APPLICATION_REACH answers for a
standard MIDlet and for an extended one with Bluetooth, with a new project's option packs
and with every pack on); beside them, the methods and constructors with parameters that
wrap a native of their class that an application cannot call itself (javax.microedition.m3g
and the like hand their arguments to private natives). For each one a class is generated
that calls it once per row of
arguments: for every parameter a table (ints 0, -1, 1, 4096, 0x7fffffff, 0x80000000 and
live handles an application can get: a graphics context, a toolkit component, a media
handler and a function table; longs, floats and the other primitives at their extremes;
null, empty, one-element and long arrays and strings), all parameters at the same entry
of their tables, then each parameter through its table with the others at a plain value.
A child that dies by a signal, or that a sanitizer stops, fails the test, as does one that
stops answering (the VM thread itself hangs). A call that ends the VM run (a fatal VM
error) is reported and the child restarted after it. A list receiver gets an item first
and a toolkit component is painted after every row, so that a handle a call only stores
is used too. FORGED_JOBS sets how many children run at once (default: the processors, at
most 4); FORGED_ONLY keeps the methods whose name contains it.
"""
import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import class_files as cf  # noqa: E402
import library_reach  # noqa: E402
from library_reach import reachable  # noqa: E402

PRIMITIVES = {"I": "int", "J": "long", "S": "short", "B": "byte", "C": "char", "Z": "boolean", "F": "float",
              "D": "double", "V": "void"}
INT_VALUES = ["0", "-1", "1", "4096", "0x7fffffff", "0x80000000", "ForgedCalls.GRAPHICS_HANDLE",
              "ForgedCalls.COMPONENT_HANDLE", "ForgedCalls.MEDIA_HANDLER", "ForgedCalls.MIDI_TABLE"]
IMAGE = "javax.microedition.lcdui.Image.createImage(16, 16)"
GRAPHICS = IMAGE + ".getGraphics()"
VALUES = {
    "I": (INT_VALUES, "1"),
    "J": (["0L", "-1L", "1L", "4096L", "0x80000000L", "Long.MAX_VALUE", "Long.MIN_VALUE"], "1L"),
    "S": (["0", "-1", "1", "Short.MAX_VALUE", "Short.MIN_VALUE"], "1"),
    "B": (["0", "-1", "1", "Byte.MAX_VALUE", "Byte.MIN_VALUE"], "1"),
    "C": (["0", "1", "0xFFFF", "0xD800", "'a'"], "'a'"),
    "Z": (["false", "true"], "true"),
    "F": (["0f", "-1f", "1f", "Float.NaN", "Float.POSITIVE_INFINITY", "Float.NEGATIVE_INFINITY", "Float.MAX_VALUE",
           "-Float.MAX_VALUE"], "1f"),
    "D": (["0d", "-1d", "1d", "Double.NaN", "Double.POSITIVE_INFINITY", "Double.NEGATIVE_INFINITY",
           "Double.MAX_VALUE", "-Double.MAX_VALUE"], "1d"),
    "Ljava/lang/String;": (["null", '""', '"x"', "ForgedCalls.LONG_TEXT"], '"x"'),
    "Ljava/lang/Object;": (["null", "new Object()", '"x"', "new int[1]", GRAPHICS], "null"),
    "[B": (["null", "new byte[0]", "new byte[1]", "ForgedCalls.bytes()"], "new byte[1]"),
}
# Instances of library classes that an application gets from the library rather than by
# construction: receivers of their instance natives and arguments of their type.
M3G = "javax.microedition.m3g."
IMAGE2D = "new %sImage2D(%sImage2D.RGB, 4, 4)" % (M3G, M3G)
SEQUENCE = "new %sKeyframeSequence(2, 3, %sKeyframeSequence.LINEAR)" % (M3G, M3G)
GROUP = "new %sGroup()" % M3G
SAMPLES = {
    "javax/microedition/lcdui/Image": IMAGE,
    "javax/microedition/lcdui/Graphics": GRAPHICS,
    "javax/microedition/lcdui/ExtensionGraphics": "(javax.microedition.lcdui.ExtensionGraphics) " + GRAPHICS,
    "javax/microedition/lcdui/Font": "javax.microedition.lcdui.Font.getDefaultFont()",
    "java/lang/Class": '"x".getClass()',
    "java/lang/Runtime": "java.lang.Runtime.getRuntime()",
    "javax/microedition/m3g/Graphics3D": M3G + "Graphics3D.getInstance()",
    "javax/microedition/m3g/Object3D": GROUP,
    "javax/microedition/m3g/Transformable": GROUP,
    "javax/microedition/m3g/Node": GROUP,
    "javax/microedition/m3g/Image2D": IMAGE2D,
    "javax/microedition/m3g/Texture2D": "new %sTexture2D(%s)" % (M3G, IMAGE2D),
    "javax/microedition/m3g/KeyframeSequence": SEQUENCE,
    "javax/microedition/m3g/AnimationTrack": "new %sAnimationTrack(%s, %sAnimationTrack.TRANSLATION)" % (
        M3G, SEQUENCE, M3G),
    "javax/microedition/m3g/VertexArray": "new %sVertexArray(4, 3, 2)" % M3G,
    "javax/microedition/m3g/Mesh": "new %sMesh(new %sVertexBuffer(), new %sTriangleStripArray(0, new int[] {3}), "
                                   "new %sAppearance())" % (M3G, M3G, M3G, M3G),
    "javax/microedition/m3g/Sprite3D": "new %sSprite3D(true, %s, new %sAppearance())" % (M3G, IMAGE2D, M3G),
    "com/quor/opgl/OpglGraphics": "com.quor.opgl.OpglGraphics.getInstance()",
    "com/quor/opgl/ByteBuffer": "com.quor.opgl.ByteBuffer.allocateDirect(16)",
    "com/quor/opgl/ShortBuffer": "com.quor.opgl.ShortBuffer.allocateDirect(16)",
    "com/quor/opgl/IntBuffer": "com.quor.opgl.IntBuffer.allocateDirect(16)",
    "com/quor/opgl/FloatBuffer": "com.quor.opgl.FloatBuffer.allocateDirect(16)",
}
# What the children's archive declares, so that the OpenGL ES binding serves them.
MANIFEST = "Manifest-Version: 1.0\nMIDlet-Name: Forged\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\nMIDqlet-OPGL: Y\n"
ROW_SECONDS = 2.2  # the harness gives up on a call after 2 s
START_SECONDS = 30


def source_name(internal):
    return internal.replace("/", ".").replace("$", ".")


def java_type(descriptor):
    dims = len(descriptor) - len(descriptor.lstrip("["))
    base = descriptor[dims:]
    name = PRIMITIVES[base] if base in PRIMITIVES else source_name(base[1:-1])
    return name + "[]" * dims


def package_of(internal):
    return internal.rpartition("/")[0]


class Library(library_reach.Library):
    def candidates(self):
        """(class, method) of every native that code outside the library could call, then
        of every method with parameters that code outside could call and that calls a
        native of its class that code outside could not (its public wrapper)."""
        natives, wrappers = [], []
        for c in sorted(self.classes.values(), key=lambda k: k.name):
            if not self.visible(c.name):
                continue
            natives.extend((c, m) for m in c.methods if m.has(cf.ACC_NATIVE) and self.callable_outside(c, m))
            hidden = {(c.name, m.name, m.descriptor) for m in c.methods
                      if m.has(cf.ACC_NATIVE) and not self.callable_outside(c, m)}
            for m in c.methods:
                if m.has(cf.ACC_NATIVE) or m.name == "<clinit>" or m.descriptor.startswith("()"):
                    continue
                if m.name == "<init>" and (c.has(cf.ACC_ABSTRACT) or not m.has(cf.ACC_PUBLIC)):
                    continue
                if self.callable_outside(c, m) and m.invoked & hidden:
                    wrappers.append((c, m))
        return natives, wrappers

    def concrete_subclass(self, c):
        """The first class of the library that code outside can construct and that extends
        c, or None: an abstract class's natives want a receiver the library made whole."""
        for k in sorted(self.classes.values(), key=lambda k: k.name):
            if (k is c or not self.visible(k.name) or k.has(cf.ACC_ABSTRACT) or k.has(cf.ACC_INTERFACE)
                    or not any(m.has(cf.ACC_PUBLIC) for m in k.constructors())):
                continue
            up = self.classes.get(k.super_name) if k.super_name else None
            while up is not None and up is not c:
                up = self.classes.get(up.super_name) if up.super_name else None
            if up is c:
                return k
        return None

    def type_nameable(self, descriptor):
        base = descriptor.lstrip("[")
        return base in PRIMITIVES or self.visible(base[1:-1])

    def unimplemented(self, c):
        """The abstract methods a concrete subclass of c must define, or None when one of
        them cannot be defined outside its package."""
        concrete, abstract = set(), {}
        chain, interfaces = [], []
        k = c
        while k is not None:
            chain.append(k)
            interfaces.extend(k.interfaces)
            k = self.classes.get(k.super_name) if k.super_name else None
        for k in chain:
            for m in k.methods:
                if m.name.startswith("<") or m.has(cf.ACC_STATIC) or m.has(cf.ACC_PRIVATE):
                    continue
                key = (m.name, m.descriptor)
                if m.has(cf.ACC_ABSTRACT):
                    abstract.setdefault(key, (k, m))
                else:
                    concrete.add(key)
        seen = set()
        while interfaces:
            name = interfaces.pop()
            if name in seen or name not in self.classes:
                continue
            seen.add(name)
            i = self.classes[name]
            interfaces.extend(i.interfaces)
            for m in i.methods:
                if not m.name.startswith("<"):
                    abstract.setdefault((m.name, m.descriptor), (i, m))
        needed = [km for key, km in abstract.items() if key not in concrete]
        for k, m in needed:
            if not m.access & (cf.ACC_PUBLIC | cf.ACC_PROTECTED) and package_of(k.name) != "":
                return None
            if not all(self.type_nameable(t) for t in cf.parameter_types(m.descriptor) + [cf.return_type(m.descriptor)]):
                return None
        return [m for _, m in needed]

    def values(self, descriptor):
        """The argument table of a parameter type and its plain value."""
        if descriptor in VALUES:
            return VALUES[descriptor]
        if descriptor.startswith("["):
            element = java_type(descriptor[1:])
            base, dims = element.split("[")[0], element.count("[")
            empty = "new %s[0]%s" % (base, "[]" * dims)
            one = "new %s[1]%s" % (base, "[]" * dims)
            return ["null", empty, one], one
        if descriptor[1:-1] in SAMPLES:
            return ["null", SAMPLES[descriptor[1:-1]]], SAMPLES[descriptor[1:-1]]
        c = self.classes.get(descriptor[1:-1])
        table = ["null"]
        if (c is not None and self.visible(c.name) and not c.has(cf.ACC_ABSTRACT) and not c.has(cf.ACC_INTERFACE)
                and any(m.descriptor == "()V" and m.has(cf.ACC_PUBLIC) for m in c.constructors())):
            table.append("new %s()" % source_name(c.name))
        return table, "null"


def argument(descriptor, expression):
    return "(%s) (%s)" % (java_type(descriptor), expression)


def rows_of(library, parameters):
    """The argument lists, each a list of Java expressions."""
    tables = [library.values(p) for p in parameters]
    if not parameters:
        return [[]]
    rows, seen = [], set()

    def add(row):
        if tuple(row) not in seen:
            seen.add(tuple(row))
            rows.append(row)

    for k in range(max(len(t) for t, _ in tables)):
        add([argument(p, t[k % len(t)]) for p, (t, _) in zip(parameters, tables)])
    for i, (table, _) in enumerate(tables):
        for value in table:
            add([argument(p, value if j == i else plain) for j, (p, (_, plain)) in enumerate(zip(parameters, tables))])
    return rows


def plain_arguments(library, parameters, zero):
    """Constructor arguments: the plain values, or the first entries (0, null)."""
    chosen = []
    for p in parameters:
        table, plain = library.values(p)
        chosen.append(argument(p, table[0] if zero else plain))
    return ", ".join(chosen)


def default_return(descriptor):
    if descriptor == "V":
        return ""
    if descriptor == "Z":
        return " false"
    if descriptor in PRIMITIVES:
        return " (%s) 0" % PRIMITIVES[descriptor]
    return " null"


class Generated:
    """The caller class of one native: its source, rows and whether it has a receiver."""

    def __init__(self, library, index, c, m):
        self.name = "Call%d" % index
        self.label = "%s.%s%s" % (c.name, m.name, m.descriptor)
        owner = source_name(c.name)
        parameters = cf.parameter_types(m.descriptor)
        self.rows = rows_of(library, parameters)
        static = m.has(cf.ACC_STATIC) or m.name == "<init>"
        subclass = m.has(cf.ACC_PROTECTED) or (not static and (
            c.has(cf.ACC_ABSTRACT) or not any(k.has(cf.ACC_PUBLIC) for k in c.constructors())))
        lines = []
        receiver = None
        made_by = library.concrete_subclass(c) if subclass and not m.has(cf.ACC_PROTECTED) else None
        if made_by is not None and c.name not in SAMPLES:
            lines.append("public class %s {" % self.name)
            ctor = min((k for k in made_by.constructors() if k.has(cf.ACC_PUBLIC)), key=lambda k: len(k.descriptor))
            ctor_parameters = cf.parameter_types(ctor.descriptor)
            made = source_name(made_by.name)
            receiver = (owner, "new %s(%s)" % (made, plain_arguments(library, ctor_parameters, False)),
                        "new %s(%s)" % (made, plain_arguments(library, ctor_parameters, True)))
        elif subclass and library.subclassable(c):
            stubs = library.unimplemented(c)
            ctor = min((k for k in c.constructors() if k.access & (cf.ACC_PUBLIC | cf.ACC_PROTECTED)),
                       key=lambda k: len(k.descriptor))
            ctor_parameters = cf.parameter_types(ctor.descriptor)
            abstract = "abstract " if stubs is None else ""
            lines.append("public %sclass %s extends %s {" % (abstract, self.name, owner))
            pairs = ", ".join("(%s) (%s)" % (java_type(p), e) for p, e in zip(
                ctor_parameters, ["v == 0 ? %s : %s" % (argument(p, library.values(p)[1]),
                                                          argument(p, library.values(p)[0][0]))
                                  for p in ctor_parameters]))
            lines.append("    %s(int v) throws Throwable { super(%s); }" % (self.name, pairs))
            for stub in stubs or []:
                params = ", ".join("%s p%d" % (java_type(t), i)
                                   for i, t in enumerate(cf.parameter_types(stub.descriptor)))
                lines.append("    public %s %s(%s) { return%s; }" % (java_type(cf.return_type(stub.descriptor)),
                                                                   stub.name, params,
                                                                   default_return(cf.return_type(stub.descriptor))))
            if not static and stubs is not None:
                receiver = (self.name, "new %s(0)" % self.name, "new %s(1)" % self.name)
        else:
            lines.append("public class %s {" % self.name)
            if not static and c.name in SAMPLES:
                receiver = (owner, SAMPLES[c.name], SAMPLES[c.name])
            elif not static and not subclass:
                ctor = min((k for k in c.constructors() if k.has(cf.ACC_PUBLIC)), key=lambda k: len(k.descriptor))
                ctor_parameters = cf.parameter_types(ctor.descriptor)
                receiver = (owner, "new %s(%s)" % (owner, plain_arguments(library, ctor_parameters, False)),
                            "new %s(%s)" % (owner, plain_arguments(library, ctor_parameters, True)))
        self.has_receiver = static or receiver is not None
        lines.append("    static class Rows implements ForgedCalls.Rows {")
        if receiver:
            lines.append("        %s r;" % receiver[0])
        lines.append("        public int count() { return %d; }" % len(self.rows))
        lines.append("        public Object receiver() { return %s; }" % ("r" if receiver else "null"))
        lines.append("        public void prepare() throws Throwable {")
        if receiver:
            lines.append("            try { r = %s; } catch (Throwable t) { r = %s; }" % (receiver[1], receiver[2]))
        elif not static:
            lines.append('            throw new RuntimeException("no way to make a receiver");')
        lines.append("        }")
        lines.append("        public void call(int row) throws Throwable {")
        lines.append("            switch (row) {")
        if m.name == "<init>":
            self.calls = ["new %s(%s)" % (owner, ", ".join(row)) for row in self.rows]
        else:
            target = owner if static else "r"
            self.calls = ["%s.%s(%s)" % (target, m.name, ", ".join(row)) for row in self.rows]
        if self.has_receiver:
            lines.extend("            case %d: %s; return;" % (i, call) for i, call in enumerate(self.calls))
        lines.append("            }")
        lines.append("        }")
        lines.append("    }")
        lines.append("    public static void main(String[] args) { ForgedCalls.run(new Rows(), args); }")
        lines.append("}")
        self.source = "\n".join(lines) + "\n"


class Outcome:
    def __init__(self, generated):
        self.generated = generated
        self.children = 0
        self.fault = None        # text naming a crash or a hang
        self.vm_ends = []        # (row, exit code) of rows that ended the VM run
        self.no_receiver = None


def last_row(stdout):
    started = None
    for line in stdout.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == "row":
            started = int(parts[1])
    return started


def output_until_done(child, budget):
    """The child's standard output and error, and how it ended: "exit", or "done" when it
    printed that line (a call it left running keeps its VM, which the child cannot end:
    it is killed then), or None when it did neither within the budget (killed too)."""
    out, err, seen_done = [], [], threading.Event()

    def read_out():
        for line in iter(child.stdout.readline, b""):
            out.append(line)
            if line.strip() == b"done":
                seen_done.set()

    readers = [threading.Thread(target=read_out, daemon=True),
               threading.Thread(target=lambda: err.append(child.stderr.read()), daemon=True)]
    for reader in readers:
        reader.start()
    deadline = time.monotonic() + budget
    while child.poll() is None and not seen_done.is_set() and time.monotonic() < deadline:
        seen_done.wait(0.05)
    ended = "exit" if child.poll() is not None else "done" if seen_done.is_set() else None
    if child.poll() is None:
        os.killpg(child.pid, signal.SIGKILL)
    child.wait()
    for reader in readers:
        reader.join()
    return b"".join(out), b"".join(err), ended


def run_method(vmrun, archive, generated, folder):
    outcome = Outcome(generated)
    env = dict(os.environ, QUOR_APP_FOLDER=folder, HOME=folder, SIM_HOST="127.0.0.1:9",
               UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1", ASAN_OPTIONS="detect_leaks=0")
    start = 0
    while start < len(generated.rows):
        outcome.children += 1
        budget = START_SECONDS + ROW_SECONDS * (len(generated.rows) - start)
        child = subprocess.Popen([vmrun, "-jar", archive, "-heapsize", "4m", generated.name, str(start)],
                                 cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, start_new_session=True)
        stdout, stderr, ended = output_until_done(child, budget)
        if not ended:
            row = last_row(stdout.decode("utf-8", "replace"))
            outcome.fault = "hangs (no answer within %d s) at row %s: %s" % (
                budget, row, generated.calls[row] if row is not None else "before the first row")
            return outcome
        text, errors = stdout.decode("utf-8", "replace"), stderr.decode("utf-8", "replace")
        row = last_row(text)
        sanitizer = "ERROR: AddressSanitizer" in errors or "runtime error:" in errors
        if (child.returncode < 0 and ended != "done") or sanitizer:
            why = ("signal %d" % -child.returncode) if child.returncode < 0 else "the sanitizer's report"
            where = generated.calls[row] if row is not None else "before the first row"
            outcome.fault = "crashes (%s) at row %s: %s\n%s" % (why, row, where, errors[-3000:])
            return outcome
        if "\nno receiver" in "\n" + text:
            outcome.no_receiver = text.split("no receiver", 1)[1].splitlines()[0].strip()
            return outcome
        if "\ndone" in "\n" + text:
            return outcome
        if row is None:
            outcome.fault = "ends with exit code %d before its first row:\n%s%s" % (child.returncode, text[-2000:],
                                                                                     errors[-2000:])
            return outcome
        outcome.vm_ends.append((row, child.returncode))
        start = row + 1
    return outcome


def main():
    vmrun, reach_tool, jar, harness = (os.path.abspath(a) for a in sys.argv[1:5])
    # The compiler and the jar tool are commands of any length (a JVM with its options).
    tools = sys.argv[5:]
    if "--jar" not in tools:
        print(__doc__)
        return 2
    ecj, jar_tool = tools[:tools.index("--jar")], tools[tools.index("--jar") + 1:]
    began = time.monotonic()
    library = Library(jar)
    natives, wrappers = library.candidates()
    methods = []
    for what, candidates in (("natives", natives), ("wrappers of natives", wrappers)):
        by_kind = reachable(reach_tool, candidates)
        chosen = {}
        for found in by_kind.values():
            chosen.update(((c.name, m.name, m.descriptor), (c, m)) for c, m in found)
        for (kind, packs), found in sorted(by_kind.items()):
            print("%d %s reachable by a %s application with %s option packs" % (len(found), what, kind, packs))
        print("%d %s reachable by some application" % (len(chosen), what))
        methods.extend(chosen[k] for k in sorted(chosen))
    only = os.environ.get("FORGED_ONLY")
    if only:
        methods = [(c, m) for c, m in methods if only in "%s.%s%s" % (c.name, m.name, m.descriptor)]

    work = tempfile.mkdtemp(prefix="forged_natives_")
    try:
        sources = os.path.join(work, "src")
        classes = os.path.join(work, "classes")
        os.mkdir(sources)
        generated = [Generated(library, i, c, m) for i, (c, m) in enumerate(methods)]
        for g in generated:
            with open(os.path.join(sources, g.name + ".java"), "w") as f:
                f.write(g.source)
        files = [os.path.join(sources, g.name + ".java") for g in generated] + [harness]
        compiled = subprocess.run(ecj + ["-source", "1.3", "-target", "cldc1.1", "-nowarn", "-bootclasspath", jar,
                                   "-d", classes] + files, capture_output=True, text=True, timeout=600)
        if compiled.returncode != 0:
            print("the generated callers do not compile:\n" + compiled.stdout[:6000] + compiled.stderr[:2000])
            return 1
        archive = os.path.join(work, "calls.jar")
        with open(os.path.join(work, "manifest.mf"), "w") as f:
            f.write(MANIFEST)
        subprocess.run(jar_tool + ["cfm", archive, os.path.join(work, "manifest.mf"), "-C", classes, "."], check=True,
                       timeout=600)
        print("%d callers compiled, %d calls, in %.0f s" % (len(generated), sum(len(g.rows) for g in generated),
                                                           time.monotonic() - began))
        jobs = int(os.environ.get("FORGED_JOBS", "0")) or min(os.cpu_count() or 1, 4)
        folders = [os.path.join(work, "app%d" % i) for i in range(len(generated))]
        for folder in folders:
            os.mkdir(folder)
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            outcomes = list(pool.map(lambda pair: run_method(vmrun, archive, pair[0], pair[1]),
                                     zip(generated, folders)))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    faults = [o for o in outcomes if o.fault]
    ended = [o for o in outcomes if o.vm_ends]
    without = [o for o in outcomes if o.no_receiver or not o.generated.has_receiver]
    for o in ended:
        print("ends the VM run (and is restarted after it): %s rows %s" % (
            o.generated.label, ", ".join("%d (exit %d)" % e for e in o.vm_ends)))
    for o in without:
        print("no receiver could be made: %s %s" % (o.generated.label, o.no_receiver or ""))
    for o in faults:
        print("FAULT %s %s" % (o.generated.label, o.fault))
    print("%d methods in %d children: %d faults, %d that end the run, %d without a receiver; %.0f s with %d jobs"
          % (len(outcomes), sum(o.children for o in outcomes), len(faults), len(ended), len(without),
             time.monotonic() - began, jobs))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
