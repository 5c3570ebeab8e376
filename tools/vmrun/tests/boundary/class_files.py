"""The few facts of Java class files that the boundary test needs: each class's access,
super class and interfaces, its methods (access, name, descriptor, the methods their code
invokes) and the access its InnerClasses entry gives it. Read from the jar applications
compile against."""
import struct
import zipfile

ACC_PUBLIC, ACC_PRIVATE, ACC_PROTECTED, ACC_STATIC = 0x0001, 0x0002, 0x0004, 0x0008
ACC_FINAL, ACC_NATIVE, ACC_INTERFACE, ACC_ABSTRACT = 0x0010, 0x0100, 0x0200, 0x0400


INVOKES = (0xB6, 0xB7, 0xB8, 0xB9)  # invokevirtual, invokespecial, invokestatic, invokeinterface


class Method:
    def __init__(self, access, name, descriptor, invoked):
        self.access, self.name, self.descriptor = access, name, descriptor
        # (class, name, descriptor) of the methods its code invokes.
        self.invoked = invoked

    def has(self, flag):
        return bool(self.access & flag)


class ClassFile:
    def __init__(self, name, access, super_name, interfaces, methods, nested_access):
        self.name, self.access, self.super_name = name, access, super_name
        self.interfaces, self.methods = interfaces, methods
        # The access the class's own InnerClasses entry states (None for a top-level class).
        self.nested_access = nested_access

    def has(self, flag):
        return bool(self.access & flag)

    def constructors(self):
        return [m for m in self.methods if m.name == "<init>"]


class _Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def u1(self):
        self.at += 1
        return self.data[self.at - 1]

    def u2(self):
        self.at += 2
        return struct.unpack_from(">H", self.data, self.at - 2)[0]

    def u4(self):
        self.at += 4
        return struct.unpack_from(">I", self.data, self.at - 4)[0]

    def skip(self, n):
        self.at += n


def parse(data):
    r = _Reader(data)
    if r.u4() != 0xCAFEBABE:
        raise ValueError("not a class file")
    r.skip(4)
    count = r.u2()
    utf8, classes, refs, name_types = {}, {}, {}, {}
    i = 1
    while i < count:
        tag = r.u1()
        if tag == 1:
            n = r.u2()
            utf8[i] = data[r.at:r.at + n].decode("utf-8", "replace")
            r.skip(n)
        elif tag == 7:
            classes[i] = r.u2()
        elif tag in (8, 16):
            r.skip(2)
        elif tag in (10, 11):
            refs[i] = (r.u2(), r.u2())
        elif tag == 12:
            name_types[i] = (r.u2(), r.u2())
        elif tag in (3, 4, 9, 18):
            r.skip(4)
        elif tag in (5, 6):
            r.skip(8)
            i += 1
        elif tag == 15:
            r.skip(3)
        else:
            raise ValueError("constant pool tag %d" % tag)
        i += 1

    def class_name(index):
        return utf8[classes[index]] if index else None

    access = r.u2()
    name = class_name(r.u2())
    super_name = class_name(r.u2())
    interfaces = [class_name(r.u2()) for _ in range(r.u2())]
    for _ in range(r.u2()):  # fields
        r.skip(6)
        for _ in range(r.u2()):
            r.skip(2)
            r.skip(r.u4())
    def invoked_by(code):
        # Every invoke opcode followed by a method reference; a byte that only looks like
        # one adds a method that is merely tested once more.
        found = set()
        for at in range(len(code) - 2):
            if code[at] in INVOKES:
                ref = refs.get(struct.unpack_from(">H", code, at + 1)[0])
                if ref and ref[0] in classes and ref[1] in name_types:
                    member, descriptor = name_types[ref[1]]
                    found.add((class_name(ref[0]), utf8[member], utf8[descriptor]))
        return found

    methods = []
    for _ in range(r.u2()):
        m_access, m_name, m_descriptor = r.u2(), utf8[r.u2()], utf8[r.u2()]
        invoked = set()
        for _ in range(r.u2()):
            attribute, length = utf8[r.u2()], r.u4()
            if attribute == "Code":
                code_length = struct.unpack_from(">I", data, r.at + 4)[0]
                invoked = invoked_by(data[r.at + 8:r.at + 8 + code_length])
            r.skip(length)
        methods.append(Method(m_access, m_name, m_descriptor, invoked))
    nested_access = None
    for _ in range(r.u2()):
        attribute, length = utf8[r.u2()], r.u4()
        end = r.at + length
        if attribute == "InnerClasses":
            for _ in range(r.u2()):
                inner, _outer, _simple, flags = r.u2(), r.u2(), r.u2(), r.u2()
                if class_name(inner) == name:
                    nested_access = flags
        r.at = end
    return ClassFile(name, access, super_name, interfaces, methods, nested_access)


def read_jar(path):
    """Every class of the jar by its internal name."""
    result = {}
    with zipfile.ZipFile(path) as jar:
        for entry in jar.namelist():
            if entry.endswith(".class"):
                c = parse(jar.read(entry))
                result[c.name] = c
    return result


def parameter_types(descriptor):
    """The parameter descriptors of a method descriptor, in order."""
    types, i = [], 1
    while descriptor[i] != ")":
        start = i
        while descriptor[i] == "[":
            i += 1
        if descriptor[i] == "L":
            i = descriptor.index(";", i)
        i += 1
        types.append(descriptor[start:i])
    return types


def return_type(descriptor):
    return descriptor[descriptor.index(")") + 1:]
