#!/usr/bin/env python3
"""The include-direction check on small trees: what it accepts and what it names."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_include_directions.py")

# Low at the bottom, Mid over Low, High over Mid (and so over Low).
GRAPH = "Low Low,Include/Low \nMid Mid Low\nHigh High,High/Extra Mid,Low\n"


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


class IncludeDirectionTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        write(self.root, "layers.txt", GRAPH)
        write(self.root, "Include/Low/Public.h", "#pragma once\n")
        write(self.root, "Low/Private.h", "#pragma once\n#include <vector>\n")
        write(self.root, "Mid/Middle.h", '#pragma once\n#include "Low/Public.h"\n')
        write(self.root, "High/Top.h", '#pragma once\n#include "Mid/Middle.h"\n#include "Low/Private.h"\n')

    def tearDown(self):
        self.dir.cleanup()

    def run_checker(self):
        result = subprocess.run([sys.executable, CHECKER, self.root, os.path.join(self.root, "layers.txt")],
                                capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_includes_down_the_graph_and_system_headers_pass(self):
        code, out = self.run_checker()
        self.assertEqual(0, code, out)

    def test_an_include_up_the_graph_names_the_file_line_and_include(self):
        write(self.root, "Low/Caller.cpp", '#include "Low/Private.h"\n\n#include "Mid/Middle.h"\n')
        code, out = self.run_checker()
        self.assertEqual(1, code)
        self.assertIn('Low/Caller.cpp:3: includes "Mid/Middle.h" of Mid, which is not below Low', out)

    def test_a_public_header_belongs_to_its_layer(self):
        write(self.root, "Include/Low/Bad.h", '#pragma once\n#include "High/Top.h"\n')
        code, out = self.run_checker()
        self.assertEqual(1, code)
        self.assertIn('Include/Low/Bad.h:2: includes "High/Top.h" of High', out)

    def test_an_include_beside_the_file_is_resolved_there(self):
        write(self.root, "Mid/Local.h", "#pragma once\n")
        write(self.root, "Low/Sneaky.cpp", '#include "../Mid/Local.h"\n')
        code, out = self.run_checker()
        self.assertEqual(1, code)
        self.assertIn('Low/Sneaky.cpp:1: includes "../Mid/Local.h" of Mid', out)

    def test_sibling_layers_do_not_see_each_other(self):
        write(self.root, "Side/Side.h", "#pragma once\n")
        write(self.root, "layers.txt", GRAPH + "Side Side Low\n")
        write(self.root, "Mid/UsesSide.cpp", '#include "Side/Side.h"\n')
        code, out = self.run_checker()
        self.assertEqual(1, code)
        self.assertIn('Mid/UsesSide.cpp:1: includes "Side/Side.h" of Side, which is not below Mid', out)


if __name__ == "__main__":
    unittest.main()
