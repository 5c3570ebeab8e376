#!/usr/bin/env python3
"""The layer check on small trees: a clean one passes; planted upward includes and links,
and a folder in no layer, are each named by file and line; tests may include upwards."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check_layers.py')

TABLE = """# a small table
base    low/base
low     low
high    high
"""

CLEAN_TREE = {
    'docs/layers.txt': TABLE,
    'low/base/base.h': '#pragma once\n',
    'low/thing.h': '#pragma once\n#include "low/base/base.h"\n',
    'low/thing.cpp': '#include "thing.h"\n#include "generated_table.inc"\n#include <vector>\n',
    'low/tests/thing_test.cpp': '#include "high/top.h"\n',
    'low/CMakeLists.txt': 'add_library(low_lib STATIC thing.cpp)\n'
                          'target_link_libraries(low_lib PUBLIC base_lib Qt6::Core)\n'
                          'add_library(low_test_support STATIC tests/thing_test.cpp)\n'
                          'target_link_libraries(low_test_support PUBLIC high_lib)\n',
    'low/base/CMakeLists.txt': 'add_library(base_lib STATIC base.cpp)\n',
    'low/base/base.cpp': '#include "low/base/base.h"\n',
    'high/top.h': '#pragma once\n#include "low/thing.h"\n',
    'high/include/pub/api.h': '#pragma once\n',
    'high/top.cpp': '#include "pub/api.h"\n',
    'high/CMakeLists.txt': 'add_library(high_lib STATIC top.cpp)\n'
                           'target_link_libraries(high_lib PRIVATE low_lib)\n',
}


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as out:
            out.write(text)


def run_check(root, *extra):
    return subprocess.run([sys.executable, CHECK, root, *extra], capture_output=True, text=True, timeout=60)


class LayerCheckTest(unittest.TestCase):
    def tree(self, changes=None):
        root = tempfile.mkdtemp()
        files = dict(CLEAN_TREE)
        files.update(changes or {})
        make_tree(root, files)
        return root

    def test_clean_tree_passes(self):
        result = run_check(self.tree())
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn('layers kept', result.stdout)

    def test_folder_with_sources_in_no_layer_fails(self):
        result = run_check(self.tree({'extras/notes.cpp': '#include "high/top.h"\n'}))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn('extras/: holds sources but is in no layer', result.stdout)

    def test_planted_offences_are_named_by_file_and_line(self):
        root = self.tree({
            'low/base/base.cpp': '#include "low/base/base.h"\n\n#include "low/thing.h"\n',
            'low/thing.cpp': '#include "thing.h"\n#include "../high/top.h"\n',
            'low/base/CMakeLists.txt': 'add_library(base_lib STATIC base.cpp)\n\n'
                                       'target_link_libraries(base_lib\n  PUBLIC low_lib)\n',
        })
        result = run_check(root)
        self.assertEqual(result.returncode, 1, result.stdout)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[:3], [
            'low/thing.cpp:2: includes "../high/top.h" of layer high from layer low',
            'low/base/base.cpp:3: includes "low/thing.h" of layer low from layer base',
            'low/base/CMakeLists.txt:3: base_lib links low_lib of layer low from layer base',
        ])
        self.assertEqual(len(lines), 4, result.stdout)

    def test_angle_bracket_includes_are_checked_too(self):
        root = self.tree({'low/thing.cpp': '#include "thing.h"\n#include <vector>\n#include <high/top.h>\n'})
        result = run_check(root)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertEqual(result.stdout.splitlines()[0],
                         'low/thing.cpp:3: includes <high/top.h> of layer high from layer low')

    def test_help_prints_the_usage(self):
        for flag in ('--help', '-h'):
            result = run_check(flag)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn('Usage: check_layers.py SOURCE_ROOT', result.stdout)
            self.assertNotIn('layers kept', result.stdout)
        self.assertEqual(run_check('--root').returncode, 2)

    def test_table_naming_a_missing_folder_fails(self):
        root = self.tree({'docs/layers.txt': TABLE + 'extra   media\n'})
        result = run_check(root)
        self.assertEqual(result.returncode, 1)
        self.assertIn('media: is in the layer table but not in the tree', result.stdout)

    def test_unreadable_tables_stop_the_check(self):
        for table in ('', 'lonely\n', 'a  low\nb  low\n'):
            root = self.tree({'docs/layers.txt': table})
            result = run_check(root)
            self.assertEqual(result.returncode, 2, (table, result.stdout, result.stderr))
            self.assertIn('check_layers:', result.stderr)
        self.assertEqual(run_check(self.tree(), '/nonexistent/layers.txt').returncode, 2)


if __name__ == '__main__':
    unittest.main(verbosity=2)
