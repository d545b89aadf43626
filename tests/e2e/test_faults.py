#!/usr/bin/env python3
"""Bad input and hostile surroundings for the real binary.

Each run must end (a timeout turns a hang into a failure), without a crash, with exit
status 0 and nothing but the output the rules give - except failed writes to standard
output, which end with one "kestrivo: write error: ..." line on stderr and status 1.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree free of caches

import concurrent.futures
import os
import random
import subprocess
import tempfile
import time
import unittest

from e2e_support import (SANITIZED, TIMEOUT, Deadline, ToolTestCase, clock_only,
                         expected_outcome, main, run_at_clock, run_env, run_shell, run_tool,
                         seed_arguments, tool_command)
import gem_model

WORKED = (12, 34, 56, 78)
MIB = 1 << 20
PIECE = 100_000  # below Linux's limit of 128 KiB for one argument


def pieces(text):
    """One long argument text handed over as several arguments (the tool rejoins them)."""
    return [text[i:i + PIECE] for i in range(0, len(text), PIECE)]


# The seed on a shell's command line: "$KESTRIVO" {SEED} 5
SEED = ' '.join(seed_arguments(WORKED))


class HugeArgumentTest(ToolTestCase):
    def test_a_mebibyte_of_digits(self):
        cases = [  # (argument text before splitting, expected outcome by hand)
            ('9' * MIB, ('error', gem_model.OVERFLOW)),     # far beyond any double
            ('0' * MIB + '7', ('gems', 7)),                 # leading zeros are no digits
            ('.' + '0' * MIB + '1', ('usage', None)),       # far below the least double
            ('3.' + '9' * MIB, ('gems', 4)),                # 18 digits count: 4 - 1e-17 is 4
            ('&H' + '0' * MIB + 'A', ('usage', None)),      # the joining blank ends the digits
        ]
        for text, (kind, detail) in cases:
            with self.subTest(text=text[:12] + '...'):
                arguments = pieces(text)
                self.assertGreater(len(arguments), 8)
                result = run_tool(arguments, WORKED)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, b'')
                if kind == 'error':
                    self.assertErrorReport(result.stdout, detail)
                elif kind == 'usage':
                    self.assertUsage(result.stdout)
                else:
                    self.assertGemLines(result.stdout, gem_model.run([str(detail)], WORKED).lines)

    def test_a_hundred_thousand_arguments(self):
        # Rejoined with blanks, which a decimal number ignores: one number of 100000 digits.
        cases = [(['1'] * 100000, ('error', gem_model.OVERFLOW)),
                 (['0'] * 100000 + ['7'], ('gems', 7))]
        for arguments, (kind, detail) in cases:
            with self.subTest(kind=kind):
                result = run_tool(arguments, WORKED)
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                if kind == 'error':
                    self.assertErrorReport(result.stdout, detail)
                else:
                    self.assertGemLines(result.stdout, gem_model.run([str(detail)], WORKED).lines)

    def test_a_mebibyte_of_arbitrary_bytes(self):
        generator = random.Random(1988)
        starts = [b'', b'12', b'3e', b'&h1', b' 7.5', b'-']
        for start in starts:
            with self.subTest(start=start):
                junk = generator.randbytes(MIB - len(start)).replace(b'\0', b'\1')
                arguments = pieces(start + junk)
                result = run_tool(arguments, WORKED)
                self.assertOutcome(result, expected_outcome(arguments, WORKED))


class EveryByteTest(ToolTestCase):
    def test_every_byte_as_the_whole_argument(self):
        def one(code):
            argument = bytes([code])
            return code, run_tool([argument], WORKED), expected_outcome([argument], WORKED)

        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            for code, result, outcome in pool.map(one, range(1, 256)):
                with self.subTest(byte=code):
                    self.assertOutcome(result, outcome)

    def test_every_byte_after_a_count(self):
        # Whatever follows a complete number is ignored, unless it continues the number or
        # is a type mark; the model knows which is which.
        def one(code):
            argument = b'3' + bytes([code]) + b'9'
            return code, run_tool([argument], WORKED), expected_outcome([argument], WORKED)

        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            for code, result, outcome in pool.map(one, range(1, 256)):
                with self.subTest(byte=code):
                    self.assertOutcome(result, outcome)


class WriteFailureTest(ToolTestCase):
    CASES = [('5', 'gems'), ('', 'usage'), ('1E39', 'error report'), ('1000000', 'long run')]

    def assertWriteError(self, result, reason):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, f'kestrivo: write error: {reason}\n'.encode())

    def test_standard_output_on_a_full_device(self):
        for count, what in self.CASES:
            with self.subTest(what):
                result = run_shell(f'"$KESTRIVO" {SEED} {count} >/dev/full')
                self.assertWriteError(result, 'No space left on device')

    def test_standard_output_closed(self):
        for count, what in self.CASES:
            with self.subTest(what):
                result = run_shell(f'"$KESTRIVO" {SEED} {count} >&-')
                self.assertWriteError(result, 'Bad file descriptor')

    def test_standard_output_not_writable(self):
        result = run_shell(f'"$KESTRIVO" {SEED} 5 1</dev/null')
        self.assertWriteError(result, 'Bad file descriptor')

    def test_write_error_with_standard_error_closed_too(self):
        result = run_shell(f'"$KESTRIVO" {SEED} 5 >/dev/full 2>&-')
        self.assertEqual((result.returncode, result.stdout, result.stderr), (1, b'', b''))

    def test_a_file_size_limit(self):
        # A limit of one block: the first writes fill it, the next one fails with EFBIG
        # (had SIGXFSZ kept its default action, the tool would die of it, status 153).
        for count in ('1000', '1000000'):
            with self.subTest(count=count), tempfile.TemporaryDirectory() as folder:
                result = run_shell(f'ulimit -f 1 && "$KESTRIVO" {SEED} {count} >limited; '
                                   'status=$?; wc -c <limited; exit $status', cwd=folder)
                self.assertWriteError(result, 'File too large')
                self.assertEqual(result.stdout, b'1024\n')  # as much as the limit allows

    def test_null_device_takes_everything(self):
        result = run_shell(f'"$KESTRIVO" {SEED} 1000 >/dev/null')
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b'', b''))

    def test_a_pipe_closed_by_the_reader(self):
        # SIGPIPE keeps its default action in the shell's pipeline, as for a user's shell;
        # with SIGPIPE ignored the tool sees the failed write itself, and must stay quiet too.
        for count, trap in (('1000000', ''), ('16777215', ''), ('1000000', "trap '' PIPE; ")):
            with self.subTest(count=count, sigpipe='ignored' if trap else 'default'):
                # the tool's stderr goes to the script's stderr through descriptor 3
                result = run_shell(
                    f'{trap}exec 3>&2; "$KESTRIVO" {SEED} {count} 2>&3'
                    ' | head -n 1; echo "status ${PIPESTATUS[0]}"')
                first = gem_model.gem_report_bytes(gem_model.run(['1'], WORKED).lines[:1])
                self.assertEqual(result.stdout, first + b'status 0\n')
                self.assertEqual(result.stderr, b'')


class NonBlockingOutputTest(ToolTestCase):
    def test_a_non_blocking_pipe_read_slowly_gets_every_byte(self):
        # A pipe another program left non-blocking: a write that would block waits for the
        # reader, on the run's own thread and on the writer thread of a long report alike.
        for arguments in (['10000'], ['1000000'], ['--json', '10000']):
            with self.subTest(arguments=arguments):
                expected = run_tool(arguments, WORKED).stdout
                read_end, write_end = os.pipe()
                os.set_blocking(write_end, False)
                command = tool_command(arguments, WORKED)
                with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=write_end,
                                      stderr=subprocess.PIPE, env=run_env()) as process, \
                        Deadline(process):
                    os.close(write_end)
                    time.sleep(0.2)  # the pipe fills up: the next write would block
                    with os.fdopen(read_end, 'rb') as reader:
                        output = reader.read()
                    errors = process.stderr.read()
                    process.wait(timeout=TIMEOUT)
                self.assertEqual((process.returncode, errors), (0, b''))
                self.assertEqual(output, expected)


class NoRoomForAThreadTest(ToolTestCase):
    def run_limited(self, count, kib):
        # The stack limit sets the writer thread's stack: 8 MiB of address space.
        return run_shell(f'ulimit -s 8192 && ulimit -v {kib} && '
                         f'exec "$KESTRIVO" {SEED} {count}')

    def test_a_long_report_without_room_for_its_writer_thread(self):
        # The least address space in which a short run works, found by halving; 2 MiB
        # more hold a long run's buffers but not a second thread's stack.
        low, high = 1024, 256 * 1024
        if self.run_limited('10', high).returncode != 0:
            self.skipTest('this build does not run in 256 MiB of address space')
        while high - low > 256:
            middle = (low + high) // 2
            if self.run_limited('10', middle).returncode == 0:
                high = middle
            else:
                low = middle
        result = self.run_limited('20000', high + 2048)
        self.assertEqual((result.returncode, result.stderr), (0, b''))
        self.assertEqual(result.stdout, run_tool(['20000'], WORKED).stdout)


@unittest.skipIf(SANITIZED, "a sanitizer's runtime maps far more address space than any "
                            "tight limit leaves it")
class OutOfMemoryTest(ToolTestCase):
    STEP = 8  # KiB: the precision of the least limit found

    def run_limited(self, arguments, kib):
        # The stack limit sets the writer thread's stack, as in NoRoomForAThreadTest.
        return run_shell(f'ulimit -s 8192 && ulimit -v {kib} && '
                         f'exec "$KESTRIVO" {SEED} {arguments}')

    def least_limit(self, arguments):
        """The least limit of address space, in KiB, in which the run ends well, by halving."""
        low, high = 1024, 256 * 1024
        if self.run_limited(arguments, high).returncode != 0:
            self.skipTest('this build does not run in 256 MiB of address space')
        while high - low > self.STEP:
            middle = (low + high) // 2
            if self.run_limited(arguments, middle).returncode == 0:
                high = middle
            else:
                low = middle
        return high

    def test_a_word_on_standard_error_when_memory_runs_out(self):
        # Just below the least limit in which it ends well, each run has started (the least
        # limit of a short report is far above what loading the program takes) and cannot
        # have what it allocates: a summary's tally of a long run, say, which the short
        # report never allocates.
        for arguments in ('5', '100000', '--summary 100000', '--json -s 100000', '--csv 100000'):
            with self.subTest(arguments=arguments):
                least = self.least_limit(arguments)
                whole = run_tool(arguments.split(), WORKED).stdout
                result = self.run_limited(arguments, least)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, whole, b''), f'{least} KiB')
                result = self.run_limited(arguments, least - self.STEP)
                self.assertEqual((result.returncode, result.stderr),
                                 (1, b'kestrivo: out of memory\n'), f'{least - self.STEP} KiB')
                self.assertTrue(whole.startswith(result.stdout), 'what was written is the start')


class DetachedTest(ToolTestCase):
    def test_standard_input_closed(self):
        # No console on either side: the report comes without the key prompt, and no wait.
        for text in ('25', '1E39', '5.5%', '0'):
            with self.subTest(text=text):
                result = run_shell(f'"$KESTRIVO" {SEED} {text} <&-')
                self.assertOutcome(result, expected_outcome([text], WORKED))

    def test_no_controlling_terminal(self):
        for arguments in (['25'], ['1E39'], ['0']):
            with self.subTest(arguments=arguments):
                command = ['setsid', '-w'] + tool_command(arguments, WORKED)
                result = subprocess.run(command, stdin=subprocess.DEVNULL,
                                        capture_output=True, timeout=TIMEOUT, env=run_env())
                self.assertOutcome(result, expected_outcome(arguments, WORKED))


@clock_only
class ClockTest(ToolTestCase):
    def test_clocks_far_from_today(self):
        # The local time of day whatever the date: before 1970 the seconds since then are
        # negative, and past 2038 they no longer fit 32 bits.
        cases = [('1969-12-31 23:59:59.99001', (23, 59, 59, 99)),
                 ('1970-01-01 00:00:00.00001', (0, 0, 0, 0)),
                 ('2038-01-19 03:14:08.00001', (3, 14, 8, 0)),
                 ('9999-12-31 23:59:59.99001', (23, 59, 59, 99))]
        for clock, time_of_day in cases:
            with self.subTest(clock=clock):
                self.assertOutcome(run_at_clock(['25'], clock),
                                   expected_outcome(['25'], time_of_day))

    def test_a_clock_past_the_calendar_seeds_as_midnight(self):
        # Some 3 * 10**11 years ahead (faketime's offset form): no year of the C library's
        # calendar holds that instant, so there is no time of day to read.
        self.assertOutcome(run_at_clock(['25'], '+9000000000000000000'),
                           expected_outcome(['25'], (0, 0, 0, 0)))

    def test_a_time_zone_the_library_cannot_read(self):
        # The C library then keeps universal time, and so does faketime: the run goes on.
        for zone in ('Not/A_Zone', ':/nonexistent/zone', ''):
            with self.subTest(zone=zone):
                self.assertOutcome(run_at_clock(['25'], WORKED, zone),
                                   expected_outcome(['25'], WORKED))


if __name__ == '__main__':
    main()
