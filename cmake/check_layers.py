#!/usr/bin/env python3
"""Checks that no include and no library link runs up the layer table.

Usage: check_layers.py SOURCE_ROOT [LAYER_TABLE]
       check_layers.py --help

The table (docs/layers.txt by default) lists the layers from the bottom up, each with its
folders. Every include of a source file outside a tests/ folder (quoted or in angle
brackets: the root is an include folder of the libraries), and every
library named in target_link_libraries of a library or program that is not a test, must
belong to the same layer as the file or target, or to a lower one. Each offence is named
by file and line; the exit status is 1 when there is any, 2 when the table or the tree
cannot be read.
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.c', '.cc', '.cpp', '.h', '.hpp', '.inc', '.S')
# Quoted and angle-bracket includes alike: the tree's root is an include folder of the
# libraries, so <gui/app/main_frame.h> reaches the tree as "gui/app/main_frame.h" does.
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)')
TEST_FOLDER = 'tests'


class LayerTable:
    def __init__(self, path):
        self.rank_of_folder = {}
        self.name_of_rank = []
        with open(path, encoding='utf-8') as table:
            for number, line in enumerate(table, 1):
                words = line.split('#', 1)[0].split()
                if not words:
                    continue
                if len(words) < 2:
                    raise ValueError(f'{path}:{number}: a layer needs a name and at least one folder')
                rank = len(self.name_of_rank)
                self.name_of_rank.append(words[0])
                for folder in words[1:]:
                    folder = folder.strip('/')
                    if folder in self.rank_of_folder:
                        raise ValueError(f'{path}:{number}: folder {folder} is in two layers')
                    self.rank_of_folder[folder] = rank
        if not self.name_of_rank:
            raise ValueError(f'{path}: no layers')

    def top_folders(self):
        return sorted({folder.split('/')[0] for folder in self.rank_of_folder})

    def rank(self, relative_path):
        """The rank of the deepest listed folder holding the path, or None."""
        parts = relative_path.split('/')
        for depth in range(len(parts), 0, -1):
            rank = self.rank_of_folder.get('/'.join(parts[:depth]))
            if rank is not None:
                return rank
        return None

    def describe(self, rank):
        return self.name_of_rank[rank]


def is_test_path(relative_path):
    return TEST_FOLDER in relative_path.split('/')[:-1]


def is_build_tree(path):
    return os.path.exists(os.path.join(path, 'CMakeCache.txt'))


def walk_files(root, top_folders):
    """Relative paths of every file below the top folders, build trees left out."""
    for top in top_folders:
        start = os.path.join(root, top)
        for folder, subfolders, files in os.walk(start):
            subfolders[:] = sorted(d for d in subfolders
                                   if not d.startswith('.') and not is_build_tree(os.path.join(folder, d)))
            for name in sorted(files):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def unlisted_source_folders(root, table):
    """Top-level folders that hold sources but are in no layer."""
    listed = set(table.top_folders())
    found = []
    for entry in sorted(os.listdir(root)):
        path = os.path.join(root, entry)
        if entry in listed or entry.startswith('.') or not os.path.isdir(path) or is_build_tree(path):
            continue
        for _, subfolders, files in os.walk(path):
            subfolders[:] = [d for d in subfolders if not is_build_tree(os.path.join(path, d))]
            if any(name.endswith(SOURCE_SUFFIXES) for name in files):
                found.append(entry)
                break
    return found


class IncludeResolver:
    """Finds the file a quoted include names: from the tree's root, from the including
    file's folder, or else by the unique tree file whose path ends with it (the include
    folders that a library adds, such as engine3d/include)."""

    def __init__(self, root, all_files):
        self.root = root
        self.files = set(all_files)
        self.by_suffix = {}
        for path in all_files:
            parts = path.split('/')
            for depth in range(1, len(parts)):
                self.by_suffix.setdefault('/'.join(parts[depth:]), []).append(path)

    def resolve(self, including_file, included, quoted=True):
        if included in self.files:
            return included
        if not quoted:
            # An angle-bracket include is not looked for beside the including file.
            candidates = self.by_suffix.get(included, [])
            return candidates[0] if len(candidates) == 1 else None
        beside = os.path.normpath(os.path.join(os.path.dirname(including_file), included)).replace(os.sep, '/')
        if beside in self.files:
            return beside
        candidates = self.by_suffix.get(included, [])
        if len(candidates) == 1:
            return candidates[0]
        same_top = [c for c in candidates if c.split('/')[0] == including_file.split('/')[0]]
        return same_top[0] if len(same_top) == 1 else None


def include_offences(root, table, all_files):
    resolver = IncludeResolver(root, all_files)
    offences = []
    for path in all_files:
        if not path.endswith(SOURCE_SUFFIXES) or is_test_path(path):
            continue
        own = table.rank(path)
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE_LINE.match(line)
                if not match:
                    continue
                quoted = match.group(1) is not None
                included = match.group(1) if quoted else match.group(2)
                target = resolver.resolve(path, included, quoted)
                if target is None:
                    continue  # a generated or system header: no layer of the tree
                theirs = table.rank(target)
                if own is not None and theirs is not None and theirs > own:
                    spelt = f'"{included}"' if quoted else f'<{included}>'
                    offences.append(f'{path}:{number}: includes {spelt} of layer '
                                    f'{table.describe(theirs)} from layer {table.describe(own)}')
    return offences


COMMAND_CALL = re.compile(r'\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)', re.S)
LINK_KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'LINK_PUBLIC', 'LINK_PRIVATE', 'LINK_INTERFACE_LIBRARIES'}
TARGET_KEYWORDS = {'STATIC', 'SHARED', 'MODULE', 'OBJECT', 'INTERFACE', 'IMPORTED', 'ALIAS', 'GLOBAL',
                   'EXCLUDE_FROM_ALL', 'WIN32', 'MACOSX_BUNDLE'}


def cmake_calls(root, cmake_file):
    with open(os.path.join(root, cmake_file), encoding='utf-8', errors='replace') as listing:
        text = listing.read()
    text = re.sub(r'#[^\n]*', '', text)
    for match in COMMAND_CALL.finditer(text):
        line = text.count('\n', 0, match.start()) + 1
        yield match.group(1), match.group(2).split(), line


def link_offences(root, table, all_files):
    """Libraries and programs whose sources are not tests may link only downwards."""
    folder_of_target = {}
    links = []
    for cmake_file in all_files:
        if os.path.basename(cmake_file) != 'CMakeLists.txt':
            continue
        folder = os.path.dirname(cmake_file)
        for command, words, line in cmake_calls(root, cmake_file):
            if not words:
                continue
            if command in ('add_library', 'add_executable'):
                sources = [w for w in words[1:] if w not in TARGET_KEYWORDS]
                test_only = sources and all(is_test_path(f'{folder}/{s}') or s.startswith('tests/') for s in sources)
                folder_of_target[words[0]] = None if test_only else folder
            else:
                links.append((cmake_file, line, words[0], [w for w in words[1:] if w not in LINK_KEYWORDS]))
    offences = []
    for cmake_file, line, target, libraries in links:
        folder = folder_of_target.get(target)
        if folder is None or is_test_path(f'{folder}/x'):
            continue  # a test program, a test helper, or a target of no folder of ours
        own = table.rank(folder + '/')
        for library in libraries:
            library_folder = folder_of_target.get(library)
            if library_folder is None or own is None:
                continue
            theirs = table.rank(library_folder + '/')
            if theirs is not None and theirs > own:
                offences.append(f'{cmake_file}:{line}: {target} links {library} of layer '
                                f'{table.describe(theirs)} from layer {table.describe(own)}')
    return offences


def main(argv):
    if len(argv) >= 2 and argv[1] in ('-h', '--help'):
        print(__doc__.strip())
        return 0
    if len(argv) not in (2, 3) or argv[1].startswith('-'):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    table_path = argv[2] if len(argv) == 3 else os.path.join(root, 'docs', 'layers.txt')
    try:
        table = LayerTable(table_path)
    except (OSError, ValueError) as error:
        print(f'check_layers: {error}', file=sys.stderr)
        return 2
    missing = [f for f in table.rank_of_folder if not os.path.isdir(os.path.join(root, f))]
    all_files = list(walk_files(root, [t for t in table.top_folders() if os.path.isdir(os.path.join(root, t))]))
    offences = [f'{folder}: is in the layer table but not in the tree' for folder in sorted(missing)]
    offences += [f'{folder}/: holds sources but is in no layer of {table_path}'
                 for folder in unlisted_source_folders(root, table)]
    offences += include_offences(root, table, all_files)
    offences += link_offences(root, table, all_files)
    for offence in offences:
        print(offence)
    if offences:
        print(f'{len(offences)} upward include(s) or link(s); see {table_path}')
        return 1
    print(f'layers kept: {len(all_files)} files in {len(table.name_of_rank)} layers')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
