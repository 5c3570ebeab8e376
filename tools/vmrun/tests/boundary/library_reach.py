"""What an application of each kind may use of the class library: the library's classes
that code of another package can name and call (class_files), and which of them each kind
of application may use as the emulator's own module start decides it (application_reach).
Shared by the boundary tests."""
import subprocess

import class_files as cf

# (application kind, option packs) as application_reach takes them.
KINDS = [("standard", "default"), ("standard", "all"), ("extended", "all"), ("bluetooth", "default"),
         ("bluetooth", "all")]


class Library:
    def __init__(self, jar):
        self.classes = cf.read_jar(jar)

    def visible(self, name):
        """A class that code of another package can name: public, and so are its outers."""
        c = self.classes.get(name)
        if c is None or not c.has(cf.ACC_PUBLIC):
            return False
        if c.nested_access is not None and not c.nested_access & cf.ACC_PUBLIC:
            return False
        outer = name.rpartition("$")[0]
        return not outer or self.visible(outer)

    def subclassable(self, c):
        return (not c.has(cf.ACC_FINAL) and not c.has(cf.ACC_INTERFACE) and
                (c.nested_access is None or c.nested_access & cf.ACC_STATIC) and
                any(m.access & (cf.ACC_PUBLIC | cf.ACC_PROTECTED) for m in c.constructors()))

    def callable_outside(self, c, m):
        return m.has(cf.ACC_PUBLIC) or (m.has(cf.ACC_PROTECTED) and self.subclassable(c))

    def members_outside(self, c):
        """The methods and constructors of a class that code outside the library can call."""
        return [m for m in c.methods if m.name != "<clinit>" and self.callable_outside(c, m)]


def reachable(reach_tool, candidates):
    """The candidates open to each kind of application, by kind."""
    names = "\n".join(sorted({c.name for c, _ in candidates})) + "\n"
    open_classes = {}
    for kind, packs in KINDS:
        out = subprocess.run([reach_tool, kind, packs], input=names, capture_output=True, text=True, timeout=120,
                             check=True).stdout
        open_classes[(kind, packs)] = {line.split()[1] for line in out.splitlines() if line.startswith("open ")}
    return {key: [(c, m) for c, m in candidates if c.name in names_open] for key, names_open in open_classes.items()}
