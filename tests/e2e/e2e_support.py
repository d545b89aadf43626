"""Running the real kestrivo binary for the end-to-end tests, and judging what it wrote.

The binary comes from the KESTRIVO_BIN environment variable or from the first
command-line argument of the test script (ctest passes it that way).

A run is seeded with --seed, which gives the gems of a clock at that time of day; only the
cases about the clock itself freeze it, with tools/frozen-clock (libfaketime), and they
skip themselves on a sanitized build (KESTRIVO_SANITIZED=1), which cannot run under it.
"""

import os
import re
import signal
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gem_model  # noqa: E402

TIMEOUT = 60  # seconds; generous for sanitizer builds, it only turns a hang into a failure

# The error report's one line of text; on a redirected output it stands between CR LFs.
ERROR_TEXT = r'(Overflow|Type mismatch) in module KESTRIVO at address [0-9A-F]{4}:[0-9A-F]{4}'
ERROR_REPORT = re.compile(b'\r\n' + ERROR_TEXT.encode('ascii') + b'\r\n')


def binary():
    path = os.environ.get('KESTRIVO_BIN')
    if not path:
        raise SystemExit('set KESTRIVO_BIN or pass the binary as the first argument')
    return path


def main():
    """unittest.main, after taking the binary's path off the command line."""
    if len(sys.argv) > 1 and not sys.argv[1].startswith('-'):
        os.environ['KESTRIVO_BIN'] = os.path.abspath(sys.argv.pop(1))
    unittest.main()


# A sanitized build must not run under libfaketime: its runtime reads the clock before
# libfaketime is set up, and the two can deadlock. ctest says which kind of build this is.
SANITIZED = os.environ.get('KESTRIVO_SANITIZED', '0') == '1'

# For the cases that only a frozen clock can show: the seed the tool takes from the clock.
# Every other case passes --seed, which gives the same gems on every build.
clock_only = unittest.skipIf(SANITIZED, 'the frozen clock (libfaketime) cannot run under a '
                                        'sanitizer; --seed covers the rest')

WORKED = (12, 34, 56, 78)  # the time of day of a run that does not name one


def run_env(zone='UTC'):
    return dict(os.environ, TZ=zone)


def time_text(time_of_day):
    h, m, s, hh = time_of_day
    return f'{h:02d}:{m:02d}:{s:02d}.{hh:02d}'


def seed_arguments(time_of_day):
    return ['--seed', time_text(time_of_day)]


SHORT_OPTIONS = ('-h', '-V', '-s')  # --help, --version, --summary


def is_option(argument):
    """Whether the tool takes the argument for an option when it stands before a lone --:
    it begins with -- (but is not -- itself), or it is one of the short options."""
    text = as_text(argument)
    return (text.startswith('--') and text != '--') or text in SHORT_OPTIONS


def gives_its_own_seed(arguments):
    """Whether the arguments hold a --seed (or --seed=TIME) of their own, wherever it
    stands before a lone --."""
    for argument in arguments:
        text = as_text(argument)
        if text == '--':
            return False
        if text == '--seed' or text.startswith('--seed='):
            return True
    return False


def tool_command(arguments, time_of_day):
    """The binary with the arguments, seeded with the time of day unless the arguments
    bring their own --seed; time_of_day None leaves the seed to the clock."""
    arguments = list(arguments)
    if time_of_day is not None and not gives_its_own_seed(arguments):
        arguments = seed_arguments(time_of_day) + arguments
    return [binary()] + arguments


FROZEN_CLOCK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools',
                            'frozen-clock')


def clock_text(time_of_day, day='2026-12-22'):
    # a few digits past the hundredths: faketime holds some times a nanosecond short
    return f'{day} {time_text(time_of_day)}001'


def frozen_clock_prefix(clock):
    """The command prefix that holds the clock at `clock`, a time of day or faketime's own
    text ('2026-12-22 12:34:56.78001'), in the local time of the run's zone."""
    return [FROZEN_CLOCK, clock if isinstance(clock, str) else clock_text(clock)]


class Deadline:
    """Kills a process still running after `seconds`, so that reading its pipes cannot hold
    a test up for good; leaving the block after that raises TimeoutExpired."""

    def __init__(self, process, seconds=TIMEOUT):
        self.process, self.seconds, self.expired = process, seconds, False
        self.timer = threading.Timer(seconds, self.expire)

    def expire(self):
        self.expired = True
        self.process.kill()

    def __enter__(self):
        self.timer.start()
        return self

    def __exit__(self, kind, value, traceback):
        self.timer.cancel()
        if self.expired and kind is None:
            raise subprocess.TimeoutExpired(self.process.args, self.seconds)
        return False


def run_tool(arguments, time_of_day=WORKED, stdin=subprocess.DEVNULL, **kwargs):
    """Run the binary seeded with a time of day (see tool_command) with redirected output;
    a CompletedProcess."""
    return subprocess.run(tool_command(arguments, time_of_day), stdin=stdin,
                          capture_output=True, env=run_env(), timeout=TIMEOUT, **kwargs)


def run_at_clock(arguments, clock, zone='UTC'):
    """Run the binary without --seed, the clock frozen at `clock` (see frozen_clock_prefix)
    in the time zone `zone`."""
    command = frozen_clock_prefix(clock) + tool_command(arguments, None)
    return subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                          env=run_env(zone), timeout=TIMEOUT)


def run_tool_bounded(arguments, time_of_day, limit):
    """Like run_tool, but reads at most limit + 1 bytes of output, so that a count read
    far too large cannot flood the test; the pipe is then closed on the tool."""
    command = tool_command(arguments, time_of_day)
    with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=run_env()) as process:
        with Deadline(process):
            output = process.stdout.read(limit + 1)
            process.stdout.close()
            errors = process.stderr.read()
            process.wait(timeout=TIMEOUT)
    return subprocess.CompletedProcess(command, process.returncode, output, errors)


def run_shell(script, stdin=subprocess.DEVNULL, cwd=None):
    """Run a bash script with $KESTRIVO set to the binary, for redirections Python cannot make.
    The script runs in a session of its own, so that a timeout ends every process of it,
    not the shell alone."""
    env = run_env()
    env['KESTRIVO'] = binary()
    command = ['bash', '-c', script]
    with subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, cwd=cwd, start_new_session=True) as process:
        try:
            output, errors = process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            raise
    return subprocess.CompletedProcess(command, process.returncode, output, errors)


def as_text(argument):
    """The model reads arguments as text with one character per byte."""
    return argument.decode('latin-1') if isinstance(argument, bytes) else argument


def expected_outcome(arguments, time_of_day=WORKED):
    """The model's outcome of a run whose arguments are all the count's text."""
    options = [a for a in arguments if is_option(a)]
    assert not options, f'the tool reads {options[0][:20]!r} as an option, not as the count'
    return gem_model.run([as_text(a) for a in arguments], time_of_day)


class ToolTestCase(unittest.TestCase):
    """Assertions on what one run of the tool wrote to redirected standard output."""

    maxDiff = 4000

    def assertUsage(self, output):
        lines = output.split(b'\r\n')
        self.assertEqual(lines[-1], b'', 'the usage text must end with CR LF')
        lines = lines[:-1]
        self.assertEqual(len(lines), 8, output)
        self.assertEqual([line.decode('ascii') for line in lines[:6]], gem_model.USAGE_LINES)
        for contact in lines[6:]:
            self.assertTrue(contact.startswith(b'  '), contact)
            self.assertLess(len(contact), 72, contact)
            self.assertRegex(contact, rb'^[ -~]+$')

    def assertErrorReport(self, output, message):
        match = ERROR_REPORT.fullmatch(output)
        self.assertIsNotNone(match, output[:300])
        self.assertEqual(match.group(1).decode('ascii'), message)

    def assertGemLines(self, output, lines):
        """Byte-for-byte equality, with a message naming the first line that differs."""
        expected = gem_model.gem_report_bytes(lines)
        if output == expected:
            return
        got = output.split(b'\r\n')
        for number, line in enumerate(lines, 1):
            actual = got[number - 1] if number <= len(got) else b'<missing>'
            if actual != line.encode('ascii'):
                self.fail(f'line {number} of {len(lines)}: expected {line!r}, got {actual!r}')
        self.fail(f'{len(output)} bytes written, {len(expected)} expected; '
                  f'tail {output[-60:]!r}')

    def assertOutcome(self, result, outcome):
        """A finished run wrote exactly what the model's outcome says, and ended with 0."""
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b'')
        if outcome.kind == 'gems':
            self.assertGemLines(result.stdout, outcome.lines)
        elif outcome.kind == 'usage':
            self.assertUsage(result.stdout)
        else:
            self.assertErrorReport(result.stdout, outcome.message)
