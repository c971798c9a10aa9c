#!/usr/bin/python3
"""The package's copyright file passes the copyright check, and each way of breaking it that a
hand edit makes fails the check with a line saying what is wrong."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-copyright.py")
SHIPPED = os.path.join(ROOT, "resources", "desktop", "copyright")


def check(text):
    with tempfile.NamedTemporaryFile("w", suffix=".copyright", delete=False) as f:
        f.write(text)
    try:
        return subprocess.run([sys.executable, CHECK, f.name], capture_output=True, text=True)
    finally:
        os.unlink(f.name)


class CopyrightCheck(unittest.TestCase):
    def test_the_shipped_file_passes(self):
        with open(SHIPPED, encoding="utf-8") as f:
            result = check(f.read())
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_fault_fails_with_its_reason(self):
        with open(SHIPPED, encoding="utf-8") as f:
            shipped = f.read()
        cc0_text = shipped.rindex("License: CC0-1.0\n To the")
        cases = [
            ("no format", shipped.replace("Format:", "Formt:", 1), "no Format field"),
            ("a licence without its text", shipped[:cc0_text], "CC0-1.0 is named but its text"),
            ("files without copyright",
             shipped.replace("Copyright: 2026 Tiltyard developers\nLicense: Expat", "License: Expat", 1),
             "has no Copyright"),
            ("a stray line", shipped.replace("\nFiles: *\n", "\nFiles: *\nstray words\n", 1), "not a field"),
        ]
        for name, text, reason in cases:
            with self.subTest(name):
                result = check(text)
                self.assertEqual(result.returncode, 1)
                self.assertIn(reason, result.stderr)


if __name__ == "__main__":
    unittest.main()
