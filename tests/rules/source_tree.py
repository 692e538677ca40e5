"""A small source tree in a temporary folder for the include checks' tests:
the headers a test's includes may name, and files written into it."""
import os
import tempfile
import unittest


class SourceTree(unittest.TestCase):
    # Headers every tree has, so includes can name them.
    HEADERS = ()
    # Folders every tree has, even with no file in them.
    FOLDERS = ()

    def setUp(self):
        self.tree = tempfile.TemporaryDirectory()
        self.src = self.tree.name
        for folder in self.FOLDERS:
            os.makedirs(os.path.join(self.src, folder), exist_ok=True)
        for header in self.HEADERS:
            self.write(header, "#pragma once\n")

    def tearDown(self):
        self.tree.cleanup()

    def write(self, name, text):
        path = os.path.join(self.src, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
