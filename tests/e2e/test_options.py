#!/usr/bin/env python3
"""The options, wherever they stand before a lone --, through the real binary.

--seed against the frozen clock at the same time of day; --json read by Python's own JSON
parser and compared gem by gem with the text report of the same seed, and with the
reference model's record of every variation; the exact total against a sum in Python's
decimal arithmetic; --summary, --json --summary and --csv (read by Python's csv module)
against the JSON document of the same seed; the options' errors, --help and --version.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree free of caches

import csv
import functools
import io
import json
import os
import re
import resource
import struct
import subprocess
from decimal import ROUND_HALF_UP, Decimal
from fractions import Fraction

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


def read_document(output):
    """A JSON document with its numbers read exactly: a number with a point or an exponent
    as a Decimal, a whole number as an int, so that str() gives each number's text."""
    return json.loads(output.decode('ascii'), parse_float=Decimal)


def single(number):
    """A number read exactly from a JSON document, rounded once to single precision."""
    return gem_model.f32(Fraction(number))


def gems_of(document):
    """The gems of a document read by read_document, their values as single-precision
    values, as the model holds them."""
    return [dict(gem, base_value=single(gem['base_value']), value=single(gem['value']))
            for gem in document['gems']]


@functools.lru_cache(maxsize=None)
def seeded_run(time_of_day, *arguments):
    """One run seeded with the time of day; kept, since several checks read the same run."""
    return run_tool(['--seed', seed_text(time_of_day)] + list(arguments), None)


def json_report(time_of_day, count):
    result = seeded_run(time_of_day, '--json', str(count))
    assert (result.returncode, result.stderr) == (0, b''), result.stderr
    return result, read_document(result.stdout)


def plain_cents(value):
    """A value's cents as data: two decimals, no grouping ("0.13", "100.00")."""
    return gem_model.amount_text(gem_model.cents(value))


def csv_bytes(rows):
    """The rows as Python's csv module writes them by RFC 4180: CR LF after every row, a
    field quoted only when it holds a comma, a quote or a line break."""
    text = io.StringIO()
    csv.writer(text, lineterminator='\r\n').writerows(rows)
    return text.getvalue().encode('ascii')


def expected_csv_rows(gems):
    rows = [['name', 'category', 'base_value', 'value', 'variation', 'figure']]
    for gem in gems:
        variation = gem['variation'] or {}
        figure = variation.get('steps', variation.get('tenths', ''))
        rows.append([gem['name'], gem['category'], plain_cents(gem['base_value']),
                     plain_cents(gem['value']), variation.get('face', ''), str(figure)])
    return rows


def expected_csv_summary_rows(gems):
    rows = [['name', 'category', 'value', 'count', 'subtotal']]
    for group in gem_model.hoard_groups(gems):
        rows.append([group['name'], group['category'], plain_cents(group['value']),
                     str(group['count']), gem_model.amount_text(group['subtotal'])])
    return rows


def expected_summary_object(gems):
    """The "summary" of a --json --summary document as readable_summary gives it."""
    groups = gem_model.hoard_groups(gems)
    trimmed = functools.partial(gem_model.amount_text, trimmed=True)
    return {'groups': [dict(group, subtotal=trimmed(group['subtotal'])) for group in groups],
            'categories': [dict(category, subtotal=trimmed(category['subtotal']))
                           for category in gem_model.hoard_categories(groups)]}


def readable_summary(summary):
    """A document's "summary" (read by read_document) with its values as single-precision
    values and its subtotals as their texts."""
    return {'groups': [dict(group, value=single(group['value']), subtotal=str(group['subtotal']))
                       for group in summary['groups']],
            'categories': [dict(category, subtotal=str(category['subtotal']))
                           for category in summary['categories']]}


def exact_total_cents(gems):
    return sum(gem_model.cents(gem['value']) for gem in gems)


# The runs whose hoard is checked, from one gem to a hundred thousand.
HOARD_RUNS = [(WORKED, 1), (TRICKY, 25), (MIDNIGHT, 1000), (SPLIT_SUM, 3000), (LAST, 20000),
              ((9, 5, 7, 1), 100000), (WORKED, 100000)]
# Counts that roll no gem: the usage text, and the two error reports.
NO_GEMS = ['', '0', '-5', '0.5', '1E39', '16777216', '5.5%']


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

    def test_a_leap_second_in_any_minute(self):
        for text, time_of_day in (('23:59:60.50', (23, 59, 60, 50)), ('12:29:60', (12, 29, 60, 0)),
                                  ('0:00:60.99', (0, 0, 60, 99))):
            with self.subTest(seed=text):
                self.assertOutcome(run_tool(['--seed', text, '25'], None),
                                   gem_model.run(['25'], time_of_day))
                result, document = run_json(['--json', '--seed=' + text, '1'])
                self.assertEqual(document['seed'], {'time': seed_text(time_of_day),
                                                    'word': gem_model.seed_word(*time_of_day)})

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
        twice = b'kestrivo: --seed given twice with different times'
        together = b'kestrivo: --csv and --json cannot be given together'
        cases = [
            (['--jsn', '5'], b"kestrivo: unknown option '--jsn'"),
            (['5', '--jsn'], b"kestrivo: unknown option '--jsn'"),
            (['1', '--frobnicate', '2'], b"kestrivo: unknown option '--frobnicate'"),
            (['--he', '5'], b"kestrivo: unknown option '--he'"),  # no abbreviations
            (['--seed=25:00', '5'], seed_wants + b", not '25:00'"),
            (['--seed', '24:00:00', '5'], seed_wants + b", not '24:00:00'"),
            (['--seed', '12:29:61', '5'], seed_wants + b", not '12:29:61'"),  # 60 is a leap second
            (['--seed', '23:59:61.00', '5'], seed_wants + b", not '23:59:61.00'"),
            (['--seed', '1:2:3', '5'], seed_wants + b", not '1:2:3'"),
            (['--seed', '12:34:56.7', '5'], seed_wants + b", not '12:34:56.7'"),
            (['--seed', '12:34:56.789', '5'], seed_wants + b", not '12:34:56.789'"),
            (['--seed', '--json', '5'], seed_wants + b", not '--json'"),  # the time is its argument
            (['--seed'], seed_wants),
            (['5', '--seed'], seed_wants),
            (['5', '--seed', 'x'], seed_wants + b", not 'x'"),
            (['--seed=1:00:00', '--seed=1:00:01', '5'], twice),
            (['--seed', '1:00:00', '5', '--seed=01:00:00.01'], twice),
            (['--csv', '--json', '5'], together),
            (['5', '--json', '-s', '--csv'], together),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = run_tool(arguments, None)  # the command line exactly as given
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b'')
                self.assertEqual(result.stderr, message + b'\n' + self.TRY)

    def test_double_dash_ends_the_options(self):
        self.assertOutcome(run_tool(['--', '7'], WORKED), gem_model.run(['7'], WORKED))
        self.assertUsage(run_tool(['--', '--json']).stdout)  # a count with no digit


class PlacementTest(ToolTestCase):
    ELSEWHEN = (1, 2, 3, 4)
    # (arguments as given, the time of day they seed, the report they ask for, the words
    # that are the count's text); a case without a --seed of its own is seeded with WORKED
    CASES = [
        (['10', '--seed', '12:34:56.78'], WORKED, 'text', ['10']),
        (['--seed=1:02:03.04', '1', '2'], ELSEWHEN, 'text', ['1', '2']),
        (['1', '--seed', '1:02:03.04', '2'], ELSEWHEN, 'text', ['1', '2']),
        (['1', '2', '--seed=01:02:03.04'], ELSEWHEN, 'text', ['1', '2']),
        (['--seed', '1:02:03.04', '9', '--seed=01:02:03.04'], ELSEWHEN, 'text', ['9']),
        (['5', '--json'], WORKED, 'json', ['5']),
        (['--json', '5', '--json'], WORKED, 'json', ['5']),
        (['1', '--json', 'E', '--seed=1:02:03.04', '2'], ELSEWHEN, 'json', ['1', 'E', '2']),
        (['40', '-s'], WORKED, 'summary', ['40']),
        (['-s', '4', '--summary', '0', '-s'], WORKED, 'summary', ['4', '0']),
        (['25', '--csv'], WORKED, 'csv', ['25']),
        (['--csv', '2', '-s', '5', '--csv'], WORKED, 'csv summary', ['2', '5']),
        (['-s', '30', '--json'], WORKED, 'json summary', ['30']),
        (['--summary', '--json', '3', '--seed', '1:02:03.04'], ELSEWHEN, 'json summary', ['3']),
        # after a lone -- nothing is an option, not even another --
        (['--', '--json', '5'], WORKED, 'text', ['--json', '5']),
        (['7', '--', '--json', '-s', '--seed'], WORKED, 'text', ['7', '--json', '-s', '--seed']),
        (['--json', '7', '--', '--', '-h'], WORKED, 'json', ['7', '--', '-h']),
        # -, -5 and the like stay the count's text; only -h, -V and -s are options
        (['-'], WORKED, 'text', ['-']),
        (['-5', '--json'], WORKED, 'json', ['-5']),
        (['3', '-', '1'], WORKED, 'text', ['3', '-', '1']),
        (['-v', '5'], WORKED, 'text', ['-v', '5']),
        (['-S', '5', '-H'], WORKED, 'text', ['-S', '5', '-H']),
        (['-sh', '5'], WORKED, 'text', ['-sh', '5']),
        (['--summary', '-x'], WORKED, 'summary', ['-x']),
    ]
    ERROR_KINDS = {'usage': 'Usage', gem_model.OVERFLOW: 'Overflow',
                   gem_model.TYPE_MISMATCH: 'TypeMismatch'}

    def test_options_anywhere_before_a_lone_double_dash(self):
        for arguments, time_of_day, report, words in self.CASES:
            with self.subTest(arguments=arguments):
                result = run_tool(arguments, WORKED)
                outcome = gem_model.run(words, time_of_day)
                if report == 'text' or (report == 'summary' and outcome.kind != 'gems'):
                    self.assertOutcome(result, outcome)
                    continue
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                if report.startswith('json') and outcome.kind != 'gems':
                    error = read_document(result.stdout)['error']
                    self.assertEqual(error['kind'], self.ERROR_KINDS[outcome.message or 'usage'])
                    continue
                self.assertEqual(outcome.kind, 'gems', 'a case of a report rolls gems')
                count = gem_model.parse_count(' '.join(words))
                gems, total = gem_model.gem_records(count, time_of_day)
                if report == 'summary':
                    self.assertGemLines(result.stdout, gem_model.summary_lines(gems))
                elif report == 'csv':
                    self.assertEqual(result.stdout, csv_bytes(expected_csv_rows(gems)))
                elif report == 'csv summary':
                    self.assertEqual(result.stdout, csv_bytes(expected_csv_summary_rows(gems)))
                else:
                    document = read_document(result.stdout)
                    self.assertEqual(document['seed']['time'], seed_text(time_of_day))
                    self.assertEqual(document['count'], len(gems))
                    if report == 'json':
                        self.assertEqual(gems_of(document), gems)
                    else:
                        self.assertEqual(readable_summary(document['summary']),
                                         expected_summary_object(gems))
                    self.assertEqual(single(document['total']), total)
                    self.assertEqual(str(document['exact_total']),
                                     gem_model.amount_text(exact_total_cents(gems), trimmed=True))


class HelpAndVersionTest(ToolTestCase):
    def test_version_is_the_projects(self):
        with open(os.path.join(SOURCE, 'CMakeLists.txt')) as cmake:
            version = re.search(r'project\(kestrivo VERSION (\S+)', cmake.read()).group(1)
        first = None
        for arguments in (['--version'], ['-V'], ['--version', '5'], ['5', '-V'],
                          ['-V', '--json', '--version', '1E39']):
            with self.subTest(arguments=arguments):
                result = run_tool(arguments, None)
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                self.assertNotIn(b'\r', result.stdout)
                lines = result.stdout.decode('ascii').split('\n')
                self.assertEqual(lines[-1], '', 'the last line ends with a line feed')
                self.assertEqual(lines[:2], [f'kestrivo {version}',
                                             'Copyright (C) 2026 KESTRIVO developers'])
                self.assertEqual(len(lines), 5, 'a licence statement of two lines')
                self.assertTrue(lines[2].startswith('License: none.'), lines[2])
                first = first or result.stdout
                self.assertEqual(result.stdout, first)

    def test_help_names_every_option(self):
        options = ['--seed=TIME, --seed TIME', '-s, --summary', '--json', '--csv', '-h, --help',
                   '-V, --version', '--']
        first = None
        for arguments in (['--help'], ['-h'], ['5', '--help'], ['--json', '-h', '1E39']):
            with self.subTest(arguments=arguments):
                result = run_tool(arguments, None)
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                text = result.stdout
                self.assertNotIn(b'\r', text)
                self.assertTrue(text.endswith(b'\n'))
                lines = text.decode('ascii').split('\n')[:-1]
                self.assertEqual(lines[0], 'Usage: kestrivo [OPTION]... n')
                # an option stands two columns in, with its help two blanks or more after it
                listed = [re.split(r' {2,}', line.strip())[0] for line in lines
                          if line.startswith('  -')]
                self.assertEqual(listed, options)
                self.assertEqual(lines[-2:], [
                    "Report bugs through the issue tracker of this tool's project, where every",
                    'comment, report and suggestion is welcome.'])
                for line in lines:
                    self.assertLessEqual(len(line), 79, line)
                first = first or text
                self.assertEqual(text, first)

    def test_without_a_count_the_usage_text_stays_the_rules(self):
        for arguments in ([], ['--seed', '1:00:00'], ['-s']):
            with self.subTest(arguments=arguments):
                result = run_tool(arguments, WORKED)
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                self.assertUsage(result.stdout)


class JsonTest(ToolTestCase):
    def check_against_text(self, time_of_day, count):
        result, document = run_json(['--seed', seed_text(time_of_day), '--json', str(count)])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b'')
        self.assertNotIn(b'\r', result.stdout)
        self.assertEqual(list(document), ['version', 'seed', 'count', 'gems', 'total',
                                          'exact_total'])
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
                for arguments in (['--json', '--summary', count], ['-s', count, '--json']):
                    summary = run_tool(arguments, WORKED)
                    self.assertEqual((summary.returncode, summary.stdout, summary.stderr),
                                     (0, result.stdout, b''), arguments)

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



class ExactTotalTest(ToolTestCase):
    def test_the_exact_total_adds_up_the_cents_of_every_line(self):
        for time_of_day, count in HOARD_RUNS:
            with self.subTest(time=time_text(time_of_day), count=count):
                result, document = json_report(time_of_day, count)
                lines = text_lines(seeded_run(time_of_day, str(count)))
                self.assertEqual(len(lines), count + 1)
                cents = 0
                for number, (gem, line) in enumerate(zip(document['gems'], lines), 1):
                    # The gem's single-precision value exactly, rounded half up to cents.
                    exact = Decimal(struct.unpack('<f', struct.pack('<f', gem['value']))[0])
                    gem_cents = int((exact * 100).quantize(Decimal(1), rounding=ROUND_HALF_UP))
                    if exact < 10 ** 6:  # the field's plain form: "1,234.56"
                        field = line.split(' gp ')[0].replace(',', '')
                        self.assertEqual(Decimal(field) * 100, gem_cents, f'gem {number}: {line}')
                    cents += gem_cents
                exact_total = re.search(rb'"exact_total": ([^}]*)}\n$', result.stdout).group(1)
                self.assertRegex(exact_total, rb'^(0|[1-9][0-9]*)(\.[0-9]?[1-9])?$')
                self.assertEqual(Decimal(exact_total.decode()), Decimal(cents) / 100)
                # "total" stays the rules' running total, which the text report ends with.
                self.assertEqual(gem_model.total_line(single(document['total'])), lines[-1])
                if count >= 20000:
                    self.assertNotEqual(Fraction(single(document['total'])), Fraction(cents, 100),
                                        'the running total in single precision drifts')


class SummaryTest(ToolTestCase):
    def test_the_groups_of_the_gems_of_the_json_document(self):
        for time_of_day, count in HOARD_RUNS:
            with self.subTest(time=time_text(time_of_day), count=count):
                _, document = json_report(time_of_day, count)
                gems = gems_of(document)
                result = seeded_run(time_of_day, '--summary', str(count))
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                self.assertGemLines(result.stdout, gem_model.summary_lines(gems))
                # The last line, read as a person reads it, holds the document's exact total.
                last = text_lines(result)[-1]
                self.assertTrue(last.startswith(f'{count:>10,} gems '), last)
                amount = last.split('=')[1].removesuffix(' gp').strip().replace(',', '')
                self.assertEqual(Decimal(amount), document['exact_total'])

    def test_a_count_that_rolls_nothing_gives_what_the_report_gives(self):
        for count in NO_GEMS:
            report = seeded_run(MIDNIGHT, count)
            for options in (['--summary'], ['-s']):
                with self.subTest(count=count, options=options):
                    result = seeded_run(MIDNIGHT, *options, count)
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (0, report.stdout, b''))


class JsonSummaryTest(ToolTestCase):
    def test_the_summary_document_of_the_gems_of_the_json_document(self):
        for time_of_day, count in HOARD_RUNS:
            with self.subTest(time=time_text(time_of_day), count=count):
                _, document = json_report(time_of_day, count)
                result = seeded_run(time_of_day, '--json', '--summary', str(count))
                self.assertEqual((result.returncode, result.stderr), (0, b''))
                self.assertNotIn(b'\r', result.stdout)
                summary = read_document(result.stdout)
                self.assertEqual(list(summary), ['version', 'seed', 'count', 'summary', 'total',
                                                 'exact_total'])
                for key in ('version', 'seed', 'count', 'total', 'exact_total'):
                    self.assertEqual(str(summary[key]), str(document[key]), key)
                self.assertEqual(list(summary['summary']), ['groups', 'categories'])
                self.assertEqual(readable_summary(summary['summary']),
                                 expected_summary_object(gems_of(document)))
                for group in summary['summary']['groups']:
                    self.assertEqual(list(group), ['name', 'category', 'value', 'count',
                                                   'subtotal'])
                    self.assertEqual(str(group['value']), shortest_f32_text(single(group['value'])))
                for category in summary['summary']['categories']:
                    self.assertEqual(list(category), ['category', 'count', 'subtotal'])


class CsvTest(ToolTestCase):
    def read_rows(self, result):
        self.assertEqual((result.returncode, result.stderr), (0, b''))
        self.assertTrue(result.stdout.endswith(b'\r\n'))
        self.assertEqual(result.stdout.count(b'\n'), result.stdout.count(b'\r\n'))
        return list(csv.reader(io.StringIO(result.stdout.decode('ascii'), newline='')))

    def test_a_row_for_every_gem_of_the_json_document(self):
        for time_of_day, count in HOARD_RUNS:
            with self.subTest(time=time_text(time_of_day), count=count):
                _, document = json_report(time_of_day, count)
                result = seeded_run(time_of_day, '--csv', str(count))
                rows = self.read_rows(result)
                expected = expected_csv_rows(gems_of(document))
                self.assertEqual(rows, expected)
                self.assertEqual(result.stdout, csv_bytes(expected))
                self.assertEqual(sum(Decimal(row[3]) for row in rows[1:]), document['exact_total'])

    def test_a_row_for_every_group_of_the_summary(self):
        for time_of_day, count in HOARD_RUNS:
            with self.subTest(time=time_text(time_of_day), count=count):
                _, document = json_report(time_of_day, count)
                result = seeded_run(time_of_day, '--csv', '--summary', str(count))
                rows = self.read_rows(result)
                expected = expected_csv_summary_rows(gems_of(document))
                self.assertEqual(rows, expected)
                self.assertEqual(result.stdout, csv_bytes(expected))
                self.assertEqual(sum(int(row[3]) for row in rows[1:]), count)
                self.assertEqual(sum(Decimal(row[4]) for row in rows[1:]), document['exact_total'])

    def test_a_count_that_rolls_nothing_goes_to_standard_error(self):
        for count in NO_GEMS:
            report = seeded_run(WORKED, count).stdout  # the text report of the same count
            if gem_model.run([count], WORKED).kind == 'usage':
                expected = report.replace(b'\r\n', b'\n')
            else:  # the error report's line alone
                expected = report.strip(b'\r\n') + b'\n'
            for options in (['--csv'], ['--csv', '-s'], ['-s', '--csv']):
                with self.subTest(count=count, options=options):
                    result = seeded_run(WORKED, *options, count)
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (1, b'', expected))


if __name__ == '__main__':
    main()
