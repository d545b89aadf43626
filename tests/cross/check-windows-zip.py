"""The Windows package: cpack makes one ZIP holding kestrivo.exe, which needs no DLL but
the system's own and runs from where it is unpacked, and the manual as plain text with
CR LF line ends.

Usage: check-windows-zip.py BUILD-DIR CPACK OBJDUMP EMULATOR... (the emulator with its arguments)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

BUILD, CPACK, OBJDUMP = sys.argv[1:4]
EMULATOR = sys.argv[4:]
del sys.argv[1:]

# The DLLs every Windows has; anything else would have to travel with the tool.
SYSTEM_DLLS = {'kernel32.dll', 'msvcrt.dll', 'user32.dll', 'advapi32.dll'}
# Every command has a deadline (subprocess.TimeoutExpired names it), well within ctest's.
TIMEOUT = 90


class WindowsZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A folder of the build tree's own, emptied first: nothing of a run is left in /tmp,
        # even by one that is killed, and the next run starts afresh.
        cls.scratch = os.path.join(BUILD, 'tests', 'cross', 'windows-zip')
        shutil.rmtree(cls.scratch, ignore_errors=True)
        os.makedirs(cls.scratch)
        subprocess.run([CPACK, '--config', os.path.join(BUILD, 'CPackConfig.cmake'),
                        '-B', cls.scratch], check=True, capture_output=True, timeout=TIMEOUT)
        zips = [f for f in os.listdir(cls.scratch) if f.endswith('.zip')]
        assert len(zips) == 1, zips
        cls.path = os.path.join(cls.scratch, zips[0])
        cls.archive = zipfile.ZipFile(cls.path)
        cls.top = zips[0][:-len('.zip')]

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()

    def test_holds_the_tool_and_its_manual_and_nothing_else(self):
        self.assertEqual(self.top, 'kestrivo-1.0.0-windows-x86_64')
        files = sorted(n for n in self.archive.namelist() if not n.endswith('/'))
        self.assertEqual(files, [f'{self.top}/kestrivo.exe', f'{self.top}/kestrivo.txt'])

    def test_the_tool_is_a_64_bit_program_that_needs_only_system_dlls(self):
        exe = self.archive.read(f'{self.top}/kestrivo.exe')
        self.assertEqual(exe[:2], b'MZ')
        pe = int.from_bytes(exe[0x3C:0x40], 'little')
        self.assertEqual(exe[pe:pe + 4], b'PE\0\0')
        self.assertEqual(int.from_bytes(exe[pe + 4:pe + 6], 'little'), 0x8664)  # x86-64
        with tempfile.TemporaryDirectory(dir=self.scratch) as unpacked:
            path = self.archive.extract(f'{self.top}/kestrivo.exe', unpacked)
            headers = subprocess.run([OBJDUMP, '-p', path], check=True, capture_output=True,
                                     text=True, timeout=TIMEOUT).stdout
            dlls = {d.lower() for d in re.findall(r'DLL Name: (\S+)', headers)}
            self.assertTrue(dlls, 'no imports found')
            self.assertLessEqual(dlls, SYSTEM_DLLS)
            # Unpacked alone, it runs.
            version = subprocess.run(EMULATOR + [path, '--version'], capture_output=True,
                                     stdin=subprocess.DEVNULL, timeout=TIMEOUT)
            self.assertEqual(version.stdout, b'kestrivo 1.0.0\n')

    def test_the_manual_is_plain_text_with_cr_lf_line_ends(self):
        text = self.archive.read(f'{self.top}/kestrivo.txt')
        self.assertIn(b'kestrivo - roll', text)
        self.assertIn(b'\r\nSYNOPSIS\r\n', text)
        self.assertNotIn(b'\x08', text)  # no overstriking
        self.assertNotIn(b'\x1b', text)  # no escape sequences
        self.assertEqual(text.count(b'\n'), text.count(b'\r\n'))
        self.assertTrue(all(32 <= b <= 126 or b in b'\r\n' for b in text))


if __name__ == '__main__':
    unittest.main()
