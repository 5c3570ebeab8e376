#!/usr/bin/env python3
"""Edits one constant of compiled classes, as a hostile application's author would: each
reference to the superclass's constructor is made a reference to java/lang/Object's, so
that the class names its superclass only as its superclass (the class must name
java/lang/Object elsewhere, for example by a `new Object()`).

    skip_super_constructor.py CLASSFILE...
"""
import struct
import sys


def constants(data):
    """(index, tag, offset of the entry's body) of every constant pool entry, and the end."""
    count = struct.unpack_from(">H", data, 8)[0]
    at, i, entries = 10, 1, []
    while i < count:
        tag = data[at]
        entries.append((i, tag, at + 1))
        if tag == 1:
            at += 3 + struct.unpack_from(">H", data, at + 1)[0]
        elif tag in (7, 8, 16):
            at += 3
        elif tag in (5, 6):
            at += 9
            i += 1
        elif tag == 15:
            at += 4
        else:
            at += 5
        i += 1
    return entries, at


def patch(data):
    entries, end = constants(data)
    by_index = {i: (tag, body) for i, tag, body in entries}

    def u2(offset):
        return struct.unpack_from(">H", data, offset)[0]

    def utf8(index):
        tag, body = by_index[index]
        return bytes(data[body + 2:body + 2 + u2(body)]).decode()

    def class_named(name):
        return next((i for i, tag, body in entries if tag == 7 and utf8(u2(body)) == name), None)

    super_index = u2(end + 4)
    object_index = class_named("java/lang/Object")
    if object_index is None or super_index == object_index:
        raise SystemExit("the class must extend another class and name java/lang/Object")
    patched = 0
    for i, tag, body in entries:
        if tag == 10 and u2(body) == super_index and utf8(u2(by_index[u2(body + 2)][1])) == "<init>":
            struct.pack_into(">H", data, body, object_index)
            patched += 1
    if not patched:
        raise SystemExit("no reference to the superclass's constructor")


for path in sys.argv[1:]:
    with open(path, "rb") as f:
        data = bytearray(f.read())
    patch(data)
    with open(path, "wb") as f:
        f.write(data)
