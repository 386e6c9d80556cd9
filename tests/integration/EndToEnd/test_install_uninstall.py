#!/usr/bin/python3
"""`make uninstall` takes back exactly what `make install` put, into a temporary DESTDIR.

The prefix's lib/ folder is there before the install, as on a system: the install adds the
driver's folder below it, the uninstall (given the same DESTDIR) removes that and leaves lib/ as
it was. A file that someone else put into the driver's folder stays, with the folders that hold
it; an uninstall given a DESTDIR without the install removes nothing. Both take a manifest of their
own (INSTALL_MANIFEST) and leave the build folder's, that of the user's own install, as it was.
test_install_uninstall.py
"""
import os
import tempfile
import unittest

import endtoend

PREFIX = "/usr/local"


def said(run):
    """What a run printed, its lines joined as one (CMake wraps its messages)."""
    return " ".join((run.stdout + run.stderr).split())


def tree(root):
    """Every file and folder below root, as paths relative to it (folders end with /)."""
    found = set()
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        found.update(os.path.normpath(os.path.join(relative, name)) + "/" for name in folders)
        found.update(os.path.normpath(os.path.join(relative, name)) for name in files)
    return found


class InstallUninstallTest(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory(prefix="divero-uninstall-")
        self.destdir = os.path.join(self._folder.name, "destdir")
        self.manifest = os.path.join(self._folder.name, "install_manifest.txt")
        self.lib = self.destdir + PREFIX + "/lib"
        os.makedirs(self.lib)
        self.before = tree(self.destdir)
        self.users_manifest = endtoend.file_state(endtoend.USERS_MANIFEST)

    def tearDown(self):
        self._folder.cleanup()

    def make(self, target, destdir):
        run = endtoend.run_make(target, destdir, self.manifest, PREFIX)
        self.assertEqual(self.users_manifest, endtoend.file_state(endtoend.USERS_MANIFEST),
                         f"make {target} changed {endtoend.USERS_MANIFEST}")
        return run

    def install(self):
        run = self.make("install", self.destdir)
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        with open(self.manifest, encoding="utf-8") as f:
            return [line for line in f.read().splitlines() if line]

    def uninstall(self, destdir=None):
        return self.make("uninstall", destdir or self.destdir)

    def test_uninstall_removes_every_file_and_folder_the_install_added(self):
        manifest = self.install()
        added = tree(self.destdir) - self.before
        files = {name for name in added if not name.endswith("/")}
        # The manifest names the files as installed, without the DESTDIR.
        self.assertEqual(files, {path.lstrip("/") for path in manifest})
        self.assertIn("usr/local/lib/divero/libdiveroodbc.so", files)
        self.assertIn("usr/local/lib/divero/en-US/", added)

        with tempfile.TemporaryDirectory(prefix="divero-elsewhere-") as elsewhere:
            wrong = self.uninstall(elsewhere)
            self.assertNotEqual(0, wrong.returncode)
            self.assertIn("was it installed with another DESTDIR?", said(wrong))
        self.assertEqual(self.before | added, tree(self.destdir))

        run = self.uninstall()
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertEqual(self.before, tree(self.destdir))
        self.assertFalse(os.path.exists(self.manifest))

        again = self.uninstall()
        self.assertNotEqual(0, again.returncode)
        self.assertIn("nothing was installed", said(again))

    def test_a_file_put_beside_the_driver_by_someone_else_stays(self):
        self.install()
        own = os.path.join(self.lib, "divero", "en-US", "notes.txt")
        with open(own, "w", encoding="utf-8") as f:
            f.write("kept\n")
        run = self.uninstall()
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertEqual(self.before | {"usr/local/lib/divero/", "usr/local/lib/divero/en-US/",
                                        "usr/local/lib/divero/en-US/notes.txt"}, tree(self.destdir))


if __name__ == "__main__":
    endtoend.main()
