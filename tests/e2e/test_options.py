#!/usr/bin/env python3
"""The options before the count, through the real binary.

--seed against the frozen clock at the same time of day; --json read by Python's own JSON
parser and compared gem by gem with the text report of the same seed, and with the
reference model's record of every variation; the options' errors, --help and --version.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree free of caches

import json
import os
import re
import resource
import struct
import subprocess
from decimal import Decimal

from e2e_support import (TIMEOUT, ToolTestCase, binary, clock_only, main, run_at_clock, run_env,
                         run_tool, time_text)
import gem_model

WORKED = (12, 34, 56, 78)
TRICKY = (3, 57, 49, 69)
MIDNIGHT = (0, 0, 0, 0)
LAST = (23, 59, 59, 99)
SPLIT_SUM = (0, 0, 1, 67)
TIMES = [WORKED, TRICKY, MIDNIGHT, LAST, SPLIT_SUM, (9, 5, 7, 1)]
ELSEWHEN = (17, 17, 17, 17)  # the frozen clock when --seed should win over it
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')


def seed_text(time_of_day):
    """H:MM:SS.hh, the hours without a leading zero, as the JSON report writes them."""
    h, m, s, hh = time_of_day
    return f'{h}:{m:02d}:{s:02d}.{hh:02d}'


def f32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def shortest_f32_text(value):
    """The fewest significant digits that read back as the same single-precision value,
    the nearest of them, in plain positional notation."""
    if abs(value) >= 2 ** 24:
        # Every float this large is a whole number and every digit before the point shows,
        # so the exact value is as short as any other that reads back, and the nearest.
        return str(int(value))
    for digits in range(1, 10):
        candidate = Decimal(f'{value:.{digits - 1}e}')  # the nearest of that many digits
        if f32(float(candidate)) == value:
            return format(candidate.normalize(), 'f')
    raise AssertionError(f'no decimal of 9 digits reads back as {value!r}')


def as_single(gem):
    """A JSON gem with its values read as single-precision values, as the model holds them."""
    return dict(gem, base_value=f32(gem['base_value']), value=f32(gem['value']))


def run_json(arguments, time_of_day=None):
    result = run_tool(arguments, time_of_day)
    return result, json.loads(result.stdout.decode('ascii'))


def text_lines(result):
    lines = result.stdout.split(b'\r\n')
    assert lines[-1] == b''
    return [line.decode('ascii') for line in lines[:-1]]


class SeedTest(ToolTestCase):
    @clock_only
    def test_seed_gives_what_the_clock_gives(self):
        for time_of_day in TIMES:
            for count in ('1', '25', '1000', '0', '1E39'):
                expected = run_at_clock([count], time_of_day)
                self.assertEqual((expected.returncode, expected.stderr), (0, b''))
                for arguments in (['--seed', seed_text(time_of_day), count],
                                  ['--seed=' + time_text(time_of_day), count]):
                    with self.subTest(arguments=arguments):
                        seeded = run_at_clock(arguments, ELSEWHEN)
                        self.assertEqual(seeded.returncode, 0, seeded.stderr)
                        self.assertEqual(seeded.stdout, expected.stdout)
                        self.assertEqual(seeded.stderr, b'')

    def test_hundredths_left_out_are_zero(self):
        self.assertOutcome(run_tool(['--seed', '12:34:56', '40']),
                           gem_model.run(['40'], (12, 34, 56, 0)))

    def test_times_with_the_same_seed_word_give_the_same_gems(self):
        # Two times whose seconds since midnight round to the same single-precision value.
        first, second = (23, 59, 59, 98), (23, 59, 59, 99)
        self.assertEqual(gem_model.seed_word(*first), gem_model.seed_word(*second))
        self.assertEqual(run_tool(['--seed', seed_text(first), '30']).stdout,
                         run_tool(['--seed', seed_text(second), '30']).stdout)


class OptionErrorTest(ToolTestCase):
    TRY = b"Try 'kestrivo --help'.\n"

    def test_option_texts_and_their_results(self):
        seed_wants = b'kestrivo: --seed wants a time of day such as 12:34:56.78'
        cases = [
            (['--jsn', '5'], b"kestrivo: unknown option '--jsn'"),
            (['--seed=25:00', '5'], seed_wants + b", not '25:00'"),
            (['--seed', '24:00:00', '5'], seed_wants + b", not '24:00:00'"),
            (['--seed', '1:2:3', '5'], seed_wants + b", not '1:2:3'"),
            (['--seed', '12:34:56.7', '5'], seed_wants + b", not '12:34:56.7'"),
            (['--seed', '12:34:56.789', '5'], seed_wants + b", not '12:34:56.789'"),
            (['--seed'], seed_wants),
            (['--json', '--json', '5'], b'kestrivo: --json given twice'),
            (['--seed=1:00:00', '--seed=1:00:00', '5'], b'kestrivo: --seed given twice'),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = run_tool(arguments, None)  # the command line exactly as given
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b'')
                self.assertEqual(result.stderr, message + b'\n' + self.TRY)

    def test_options_after_the_count_stay_ignored(self):
        for arguments in (['5', '--json'], ['5', '--jsn'], ['5', '--seed', 'x']):
            with self.subTest(arguments=arguments):
                result = run_tool(arguments, WORKED)
                self.assertOutcome(result, gem_model.run(['5'], WORKED))

    def test_double_dash_ends_the_options(self):
        self.assertOutcome(run_tool(['--', '7'], WORKED), gem_model.run(['7'], WORKED))
        self.assertUsage(run_tool(['--', '--json']).stdout)  # a count with no digit


class HelpAndVersionTest(ToolTestCase):
    def test_version_is_the_projects(self):
        with open(os.path.join(SOURCE, 'CMakeLists.txt')) as cmake:
            version = re.search(r'project\(kestrivo VERSION (\S+)', cmake.read()).group(1)
        result = run_tool(['--version', '5'], None)
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, f'kestrivo {version}\n'.encode(), b''))

    def test_help_is_the_usage_text_then_the_options(self):
        result = run_tool(['--help'], None)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b'')
        text = result.stdout
        self.assertNotIn(b'\r', text)
        self.assertTrue(text.endswith(b'\n'))
        lines = text.decode('ascii').split('\n')[:-1]
        self.assertEqual(lines[:6], gem_model.USAGE_LINES)
        listed = '\n'.join(lines[8:])
        for option in ('--seed=TIME', '--seed TIME', '--json', '--help', '--version', '  -- '):
            self.assertIn(option, listed)
        for line in lines:
            self.assertLessEqual(len(line), 79, line)


class JsonTest(ToolTestCase):
    def check_against_text(self, time_of_day, count):
        result, document = run_json(['--seed', seed_text(time_of_day), '--json', str(count)])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b'')
        self.assertNotIn(b'\r', result.stdout)
        self.assertEqual(list(document), ['version', 'seed', 'count', 'gems', 'total'])
        self.assertEqual(document['version'], 1)
        self.assertEqual(document['seed'], {'time': seed_text(time_of_day),
                                            'word': gem_model.seed_word(*time_of_day)})
        self.assertEqual(document['count'], count)
        lines = text_lines(run_tool([str(count)], time_of_day))
        gems = document['gems']
        self.assertEqual(len(gems), count)
        for number, (gem, line) in enumerate(zip(gems, lines), 1):
            self.assertEqual(list(gem), ['name', 'category', 'base_value', 'value', 'variation'])
            # The text line: the picture of the value, " gp ", the name.
            self.assertEqual(gem_model.gem_line(gem['name'], f32(gem['value'])), line,
                             f'gem {number}')
        self.assertEqual(gem_model.total_line(f32(document['total'])), lines[-1])
        return result, document

    def test_gems_and_total_are_those_of_the_text_run(self):
        for time_of_day in TIMES:
            for count in (1, 3, 1000):
                with self.subTest(time=time_text(time_of_day), count=count):
                    self.check_against_text(time_of_day, count)

    def test_every_gem_and_variation_as_the_model_has_them(self):
        faces = set()
        for time_of_day in TIMES:
            with self.subTest(time=time_text(time_of_day)):
                result, document = run_json(['--seed=' + seed_text(time_of_day), '--json',
                                             '3000'])
                records, total = gem_model.gem_records(3000, time_of_day)
                for number, (gem, record) in enumerate(zip(document['gems'], records), 1):
                    self.assertEqual(as_single(gem), record, f'gem {number}')
                    if gem['variation']:
                        faces.add(gem['variation']['face'])
                self.assertEqual(f32(document['total']), total)
                self.check_numbers_are_shortest(result.stdout)
        self.assertEqual(faces, {'StepUp', 'Double', 'RaiseTenths', 'LowerTenths', 'Halve',
                                 'StepDown'})

    def check_numbers_are_shortest(self, output):
        """Every value is written as the shortest decimal that reads back as its float."""
        texts = re.findall(rb'"(?:base_value|value|total)": ([^,}]+)', output)
        self.assertGreater(len(texts), 0)
        for text in set(texts):
            self.assertEqual(text.decode(), shortest_f32_text(f32(float(text))))

    @clock_only
    def test_the_clock_seeds_a_run_without_seed(self):
        result = run_at_clock(['--json', '10'], TRICKY)
        self.assertEqual((result.returncode, result.stderr), (0, b''))
        document = json.loads(result.stdout.decode('ascii'))
        self.assertEqual(document['seed'], {'time': '3:57:49.69',
                                            'word': gem_model.seed_word(*TRICKY)})
        self.assertEqual([as_single(gem) for gem in document['gems']],
                         gem_model.gem_records(10, TRICKY)[0])

    def test_a_count_that_rolls_nothing_gives_an_error_document(self):
        overflow = 'Overflow in module KESTRIVO at address 0A3C:01F6'
        cases = [
            ('', 'Usage', 'Usage:  KESTRIVO n'),
            ('-5', 'Usage', 'Usage:  KESTRIVO n'),
            ('1E39', 'Overflow', overflow),
            ('16777216', 'Overflow', overflow),
            ('5.5%', 'TypeMismatch', None),
        ]
        for count, kind, message in cases:
            with self.subTest(count=count):
                result, document = run_json(['--json', count], WORKED)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(list(document), ['version', 'seed', 'error'])
                self.assertEqual(document['seed']['time'], '12:34:56.78')
                self.assertEqual(document['error']['kind'], kind)
                if message is None:  # the text report's own line, whatever its location
                    text = run_tool([count]).stdout.decode('ascii').strip('\r\n')
                    self.assertEqual(document['error']['message'], text)
                    self.assertTrue(text.startswith('Type mismatch in module KESTRIVO'))
                else:
                    self.assertEqual(document['error']['message'], message)

    def test_memory_stays_flat_for_a_long_run(self):
        def peak_kib(count):
            # A fresh interpreter whose one child is the tool: its children's peak is the tool's.
            measure = ('import resource, subprocess, sys\n'
                       'subprocess.run(sys.argv[2:], stdout=subprocess.DEVNULL, check=True,\n'
                       '               timeout=float(sys.argv[1]))\n'
                       'print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)')
            # The tool's own deadline comes first, so that it never outlives the interpreter.
            result = subprocess.run([sys.executable, '-c', measure, str(TIMEOUT * 4), binary(),
                                     '--seed', '1:00:00', '--json', str(count)],
                                    capture_output=True, check=True, env=run_env(),
                                    timeout=TIMEOUT * 5)
            return int(result.stdout)

        small = peak_kib(100)
        large = peak_kib(2_000_000)  # about 210 MB of JSON
        self.assertLess(large - small, 16 * 1024, f'{small} KiB, then {large} KiB')


if __name__ == '__main__':
    main()
