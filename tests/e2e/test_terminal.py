#!/usr/bin/env python3
"""The real binary in a real terminal: a tmux pane of 80 columns and 25 rows.

These cover the paths that only a console shows: the screen itself, the key prompt
after an error report, a closed standard input and a process without a controlling
terminal.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree free of caches

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

from e2e_support import ERROR_REPORT, ERROR_TEXT, binary, faketime_prefix, main, run_env
import gem_model

WORKED = (12, 34, 56, 78)
ROWS, COLUMNS = 25, 80
WAIT = 60  # seconds before a run that never ends counts as a hang
REPORT_ROW = re.compile(ERROR_TEXT + '$')
PROMPT = 'Hit any key to return to system'


class Pane:
    """One tmux server of our own with one pane running one shell command."""

    def __init__(self, command):
        self.directory = tempfile.mkdtemp(prefix='kestrivo-tmux-')
        # a server of our own, its socket in our directory, so nothing outlives the test
        self.socket = os.path.join(self.directory, 'socket')
        self.status_file = os.path.join(self.directory, 'status')
        config = os.path.join(self.directory, 'tmux.conf')
        with open(config, 'w') as out:
            out.write('set -g status off\n')
        script = f'export TZ=UTC; cd {shlex.quote(self.directory)}; {command}; echo $? > {shlex.quote(self.status_file)}; exec sleep {WAIT * 2}'
        try:
            self.tmux('-f', config, 'new-session', '-d', '-x', str(COLUMNS), '-y', str(ROWS),
                      'sh', '-c', script)
        except BaseException:
            self.close()
            raise

    def tmux(self, *arguments):
        result = subprocess.run(['tmux', '-S', self.socket] + list(arguments),
                                capture_output=True, timeout=WAIT, env=run_env())
        if result.returncode != 0:
            raise AssertionError(f'tmux {arguments[0]} failed: {result.stderr!r}')
        return result.stdout

    def close(self):
        subprocess.run(['tmux', '-S', self.socket, 'kill-server'], capture_output=True,
                       timeout=WAIT)
        shutil.rmtree(self.directory, ignore_errors=True)

    def status(self):
        """The command's exit status, or None while it still runs."""
        try:
            with open(self.status_file) as status:
                text = status.read().strip()
            return int(text) if text else None
        except FileNotFoundError:
            return None

    def wait_for_exit(self, keep_pressing=False):
        deadline = time.monotonic() + WAIT
        pressed = 0.0
        while self.status() is None:
            now = time.monotonic()
            if now > deadline:
                raise AssertionError('the run did not end: ' + repr(self.screen()))
            # a key typed during the pause before the wait is discarded: press again, slowly
            if keep_pressing and now - pressed > 1.5:
                self.tmux('send-keys', 'x')
                pressed = now
            time.sleep(0.1)
        return self.status()

    def wait_for_text(self, text):
        deadline = time.monotonic() + WAIT
        while not any(text in row for row in self.screen()):
            if time.monotonic() > deadline or self.status() is not None:
                raise AssertionError(f'{text!r} never appeared: {self.screen()!r}')
            time.sleep(0.1)

    def screen(self):
        rows = self.tmux('capture-pane', '-p').decode('ascii', 'replace').split('\n')
        return (rows + [''] * ROWS)[:ROWS]

    def cursor(self):
        x, y = self.tmux('display', '-p', '#{cursor_x} #{cursor_y}').split()
        return int(x), int(y)


@unittest.skipUnless(shutil.which('tmux'), 'needs tmux')
class TerminalTestCase(unittest.TestCase):
    maxDiff = 4000

    def pane(self, command):
        pane = Pane(command)
        self.addCleanup(pane.close)
        return pane

    def tool(self, arguments, frozen=True):
        words = (faketime_prefix(WORKED) if frozen else []) + [binary()] + arguments
        return ' '.join(shlex.quote(word) for word in words)

    def assertReportScreen(self, screen, lines):
        expected = lines[-(ROWS - 2):]  # rows 1 to 23 at most; row 24 holds the cursor
        self.assertEqual(screen, expected + [''] * (ROWS - len(expected)))


class ScreenTest(TerminalTestCase):
    def test_report_on_a_cleared_screen(self):
        for count in (3, 22, 30):
            with self.subTest(count=count):
                pane = self.pane(self.tool([str(count)]))
                self.assertEqual(pane.wait_for_exit(), 0)
                lines = gem_model.run([str(count)], WORKED).lines
                self.assertReportScreen(pane.screen(), lines)
                self.assertEqual(pane.cursor(), (0, min(len(lines), ROWS - 2)))

    def test_no_controlling_terminal(self):
        pane = self.pane('setsid -w ' + self.tool(['3']))
        self.assertEqual(pane.wait_for_exit(), 0)
        self.assertReportScreen(pane.screen(), gem_model.run(['3'], WORKED).lines)


class ErrorPromptTest(TerminalTestCase):
    def assertReportRows(self, screen, message):
        self.assertEqual(screen[0], '')
        self.assertRegex(screen[1], REPORT_ROW)
        self.assertTrue(screen[1].startswith(message + ' in module'), screen[1])

    def test_key_prompt_waits_for_one_key(self):
        pane = self.pane(self.tool(['1E39'], frozen=False))
        pane.wait_for_text('Hit any key')
        self.assertIsNone(pane.status(), 'the prompt must wait for a key')
        screen = pane.screen()
        self.assertReportRows(screen, 'Overflow')
        self.assertEqual(screen[2:4], ['', PROMPT])
        self.assertEqual(pane.wait_for_exit(keep_pressing=True), 0)
        screen = pane.screen()
        self.assertEqual(screen[3], PROMPT, 'no key may be echoed after the prompt')
        self.assertReportRows(screen, 'Overflow')

    def test_no_prompt_without_a_console_for_input(self):
        for redirection in ('<&-', '</dev/null'):
            with self.subTest(redirection=redirection):
                pane = self.pane(self.tool(['5.5%'], frozen=False) + ' ' + redirection)
                self.assertEqual(pane.wait_for_exit(), 0)
                screen = pane.screen()
                self.assertReportRows(screen, 'Type mismatch')
                self.assertEqual(screen[2:], [''] * (ROWS - 2))

    def test_no_prompt_with_output_redirected(self):
        # Standard input is still the terminal, but the run must not wait for a key.
        pane = self.pane(self.tool(['1E39'], frozen=False) + ' >report.txt')
        self.assertEqual(pane.wait_for_exit(), 0)
        with open(os.path.join(pane.directory, 'report.txt'), 'rb') as report:
            written = report.read()
        self.assertIsNotNone(ERROR_REPORT.fullmatch(written), written)
        self.assertNotIn(PROMPT, '\n'.join(pane.screen()))

    def test_error_report_without_a_controlling_terminal(self):
        # Standard input and output are still the terminal; the run must end on a key press.
        pane = self.pane('setsid -w ' + self.tool(['1E39'], frozen=False))
        self.assertEqual(pane.wait_for_exit(keep_pressing=True), 0)
        self.assertReportRows(pane.screen(), 'Overflow')


if __name__ == '__main__':
    main()
