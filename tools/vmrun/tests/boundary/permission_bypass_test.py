#!/usr/bin/env python3
"""No public class of the library outside the standard APIs lets an application past the
permission check: computed from the class library jar, the standard API lists and the
emulator's own module start, so that a class added tomorrow is covered too.

    permission_bypass_test.py APPLICATION_REACH CLASSES_JAR API_LIST...

The natives that only the permission check leads to are those that the protocol classes
of the Generic Connection Framework (every implementation of ConnectionImplFactory, which
Connector reaches only once the check has passed) reach, less those that the standard
APIs reach without a check (the methods of a connection already opened). Every method and
constructor that an application may call (public, or protected in a class it can extend)
of a public class outside the standard API lists, in a class that some kind of application
may use, must reach none of them unless through a method that asks for the permission. A
call is followed to every method of that name and descriptor in the named class, its
ancestors and its descendants, so that what an interface or a subclass may run counts.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import class_files as cf  # noqa: E402
import library_reach  # noqa: E402

FACTORY = "com/ombrel/io/ConnectionImplFactory"
OPEN = ("open", "(Ljava/lang/String;IZ)Ljavax/microedition/io/Connection;")
CONNECTION = "javax/microedition/io/Connection"
# The doors of the permission check: a method that calls one asks before it goes on.
CHECKS = {("com/ombrel/security/DefaultPermission", "checkOrAsk"),
          ("com/ombrel/security/ConnectionPermissions", "check")}


def api_classes(paths):
    names = set()
    for path in paths:
        with open(path) as f:
            for line in f:
                if line.startswith("class "):
                    names.add(next(word for word in line.split() if "/" in word))
    return names


class CallGraph:
    def __init__(self, library):
        self.classes = library.classes
        self.ancestors = {name: self._ancestors(name) for name in self.classes}
        self.by_signature = {}
        self.methods = {}
        for c in self.classes.values():
            for m in c.methods:
                self.by_signature.setdefault((m.name, m.descriptor), []).append(c.name)
                self.methods[(c.name, m.name, m.descriptor)] = m
        self._targets = {}
        self.calls = {key: {t for call in m.invoked for t in self.targets(*call)} for key, m in self.methods.items()}
        self.callers = {}
        for key, called in self.calls.items():
            for t in called:
                self.callers.setdefault(t, set()).add(key)

    def _ancestors(self, name):
        found, todo = set(), [name]
        while todo:
            c = self.classes.get(todo.pop())
            if c is None or c.name in found:
                continue
            found.add(c.name)
            todo.extend(([c.super_name] if c.super_name else []) + list(c.interfaces))
        return found

    def targets(self, owner, name, descriptor):
        """What a call of owner.name(descriptor) may run: the methods of that signature in
        owner's ancestors (the one inherited) and in its descendants (the overriders)."""
        call = (owner, name, descriptor)
        if call not in self._targets:
            up = self.ancestors.get(owner, {owner})
            self._targets[call] = {(c, name, descriptor) for c in self.by_signature.get((name, descriptor), [])
                                   if c in up or owner in self.ancestors[c]}
        return self._targets[call]

    def asks(self, key):
        return any((owner, name) in CHECKS for owner, name, _ in self.methods[key].invoked)

    def forward(self, roots, stop_at_checks):
        """Every method reached from the roots (calls of them)."""
        seen, todo = set(), [t for root in roots for t in self.targets(*root)]
        while todo:
            key = todo.pop()
            if key in seen:
                continue
            seen.add(key)
            if not (stop_at_checks and self.asks(key)):
                todo.extend(self.calls[key])
        return seen

    def natives(self, keys):
        return {key for key in keys if self.methods[key].has(cf.ACC_NATIVE)}

    def leading_to(self, ends):
        """The methods from which a chain of calls that passes no asking method leads to one
        of the ends, each with the next method of its chain (None for an end)."""
        next_of, todo = {end: None for end in ends}, list(ends)
        while todo:
            key = todo.pop(0)
            for caller in self.callers.get(key, ()):
                if caller not in next_of and not self.asks(caller):
                    next_of[caller] = key
                    todo.append(caller)
        return next_of


def named(key):
    return "%s.%s%s" % key


def main():
    reach_tool, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    library = library_reach.Library(jar)
    graph = CallGraph(library)
    api = api_classes(sys.argv[3:])
    factories = [c for c in library.classes.values() if FACTORY in graph.ancestors[c.name] and c.name != FACTORY]
    if not factories or not api:
        print("no protocol classes or no standard API classes found: the test would prove nothing")
        return 1
    behind_check = graph.natives(graph.forward([(FACTORY,) + OPEN], False))
    # The methods of a kind of connection run on a connection that Connector opened, after
    # the check.
    unchecked = sorted(api | {name for name, c in library.classes.items()
                              if c.has(cf.ACC_INTERFACE) and CONNECTION in graph.ancestors[name]})
    api_roots = [(name, m.name, m.descriptor) for name in unchecked if library.visible(name)
                 for m in library.members_outside(library.classes[name])]
    guarded = behind_check - graph.natives(graph.forward(api_roots, True))
    outside = [library.classes[name] for name in sorted(library.classes)
               if name not in api and library.visible(name)]
    members = [(c, m) for c in outside for m in library.members_outside(c)]
    usable = set()
    for found in library_reach.reachable(reach_tool, members).values():
        usable.update((c.name, m.name, m.descriptor) for c, m in found)
    next_of = graph.leading_to(guarded)
    holes = []
    for root in sorted(usable):
        start = next((t for t in sorted(graph.targets(*root)) if t in next_of), None)
        if start is None:
            continue
        chain = [start]
        while next_of[chain[-1]] is not None:
            chain.append(next_of[chain[-1]])
        holes.append("%s reaches %s without the permission check:\n    %s" % (
            named(root), named(chain[-1]), "\n    ".join(named(k) for k in chain)))
    print("%d natives only the permission check leads to; %d public classes outside the standard APIs, "
          "%d members of them that some application may call" % (
              len(guarded), len(outside), len(usable)))
    if not guarded:
        print("no native lies behind the permission check: the protocol classes were not found whole")
        return 1
    if holes:
        print("%d members an application may call skip the permission check:\n%s" % (len(holes), "\n".join(holes)))
        return 1
    print("every member an application may call outside the standard APIs asks before it reaches a protocol's natives")
    return 0


if __name__ == "__main__":
    sys.exit(main())
