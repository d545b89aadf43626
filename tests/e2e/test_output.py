#!/usr/bin/env python3
"""The real binary's redirected output, byte for byte, against the reference model.

Every run is seeded with --seed at a time of day, so the seed, and with it every roll,
is known in advance; the seed that a run without --seed takes from the clock is tested
with the clock frozen.  Gem counts for the parsing cases are worked out by hand
from the reading rules; the lines for that many gems then come from the model.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree free of caches

import concurrent.futures
import hashlib
import os
import random
import unittest

from e2e_support import (ToolTestCase, clock_only, main, run_at_clock, run_tool,
                         run_tool_bounded, time_text)
import gem_model

MIDNIGHT = (0, 0, 0, 0)
WORKED = (12, 34, 56, 78)          # the worked example of the seeding rule
TRICKY = (3, 57, 49, 69)           # hundredths that do not survive a careless conversion
LAST = (23, 59, 59, 99)            # the largest time of day
# The only two times at which seconds and hundredths, each rounded to single and then
# added in single precision, give another seed than the whole time rounded once.
SPLIT_SUM = [(0, 0, 1, 67), (0, 0, 1, 92)]
TIMES = [MIDNIGHT, WORKED, TRICKY, LAST] + SPLIT_SUM


def lines_for(count, time_of_day):
    return gem_model.run([str(count)], time_of_day).lines


class FixedTimesTest(ToolTestCase):
    def test_counts_at_fixed_times(self):
        for time_of_day in TIMES:
            for count in (1, 3, 25, 1000):
                with self.subTest(time=time_text(time_of_day), count=count):
                    result = run_tool([str(count)], time_of_day)
                    expected = lines_for(count, time_of_day)
                    self.assertEqual(len(expected), count + 1)
                    self.assertOutcome(result, gem_model.Outcome('gems', lines=expected))

    def test_many_times_of_day(self):
        # Spread over the whole day, with the first and last hundredth of some seconds.
        generator = random.Random(22)
        times = [(0, 0, 0, 1), (0, 0, 1, 0), (12, 0, 0, 0), (23, 59, 59, 98), (9, 59, 59, 99)]
        times += [(generator.randrange(24), generator.randrange(60), generator.randrange(60),
                   generator.choice([0, 99, generator.randrange(100)])) for _ in range(150)]

        def one(time_of_day):
            return time_of_day, run_tool(['25'], time_of_day)

        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            for time_of_day, result in pool.map(one, times):
                with self.subTest(time=time_text(time_of_day)):
                    self.assertOutcome(result, gem_model.Outcome(
                        'gems', lines=lines_for(25, time_of_day)))

    def test_the_seed_reaches_the_first_roll(self):
        # At 12:34:56.78 the first category roll is 89, the single roll that gives a shell.
        result = run_tool(['1'], WORKED)
        self.assertEqual(result.returncode, 0)
        name = result.stdout.split(b'\r\n')[0].split(b' gp ', 1)[1].decode('ascii')
        self.assertIn(name, [row[1] for row in gem_model.SHELL])

    def test_rare_paths(self):
        # Times found by searching the model's runs of 25 gems for paths a short run rarely takes.
        cases = [
            ((7, 18, 8, 91), 'Purple Star Cowrie', '8,000.00'),   # the 4000 gp shell, varied
            ((18, 9, 17, 70), 'Star Metal', None),                # and a chain of five steps up
            ((16, 28, 28, 59), None, '80,000.00'),                # 5000 stepped up four times
            ((4, 27, 55, 24), None, None),                        # a chain of four steps down
            ((16, 14, 28, 40), 'Abalone', None),                  # the coin draw of a shell
        ]
        for time_of_day, name, amount in cases:
            with self.subTest(time=time_text(time_of_day)):
                expected = lines_for(25, time_of_day)
                if name:
                    self.assertTrue(any(line.endswith(' gp ' + name) for line in expected))
                if amount:
                    self.assertTrue(any(amount + ' gp' in line for line in expected))
                self.assertOutcome(run_tool(['25'], time_of_day),
                                   gem_model.Outcome('gems', lines=expected))


@clock_only
class ClockSeedTest(ToolTestCase):
    """A run without --seed takes its seed from the clock: the local time of day, cut to
    hundredths."""

    def test_the_clock_at_fixed_times(self):
        for time_of_day in TIMES:
            with self.subTest(time=time_text(time_of_day)):
                self.assertOutcome(run_at_clock(['25'], time_of_day),
                                   gem_model.Outcome('gems', lines=lines_for(25, time_of_day)))

    def test_the_hundredths_are_cut_not_rounded(self):
        # The last of these would round to the next midnight.
        cases = [('12:34:56.78999', WORKED), ('03:57:49.69999', TRICKY),
                 ('00:00:01.67999', SPLIT_SUM[0]), ('23:59:59.99999', LAST)]
        for clock, time_of_day in cases:
            with self.subTest(clock=clock):
                self.assertOutcome(run_at_clock(['25'], '2026-12-22 ' + clock),
                                   gem_model.Outcome('gems', lines=lines_for(25, time_of_day)))

    def test_the_local_time_of_day_in_other_zones(self):
        # faketime holds the clock at a local time; a seed taken from the universal time
        # would differ in every one of these zones. POSIX zone texts need no zone files.
        cases = [
            ('XST-5:30', '2026-12-22 12:34:56.78001', WORKED),
            ('YST9:30', '2026-12-22 23:59:59.99001', LAST),       # a day behind UTC then
            ('ZST-14', '2026-12-22 00:00:00.00001', MIDNIGHT),    # a day ahead of UTC
            ('EST5EDT,M3.2.0,M11.1.0', '2026-07-01 03:57:49.69001', TRICKY),  # summer time
        ]
        for zone, clock, time_of_day in cases:
            with self.subTest(zone=zone):
                self.assertOutcome(run_at_clock(['25'], clock, zone),
                                   gem_model.Outcome('gems', lines=lines_for(25, time_of_day)))


class CountReadingTest(ToolTestCase):
    def test_gem_counts_worked_out_by_hand(self):
        cases = [  # (arguments, number of gems)
            (['5.7'], 5), (['5.'], 5), (['0.99999998'], 1), (['2.9999999'], 3),
            (['1e1'], 10), (['1E1'], 10), (['1d1'], 10), (['&ha'], 10),
            (['1', '2'], 12), (['1 2'], 12), (['\t7'], 7), (['\n 7'], 7),
            (['5,000'], 5), (['5-3'], 5), (['5', 'gems'], 5), (['12.5.3'], 12),
            (['&H0A'], 10), (['&O12'], 10), (['&12'], 10), (['&17'], 15), (['&h+A'], 10),
            (['5%'], 5), (['5!'], 5), (['5#'], 5), (['5&'], 5), (['5', '%'], 5),
            (['1E'], 1), (['1E+'], 1), (['1', 'E', '1'], 10),
            (['+3'], 3), (['1D1!'], 10), (['&HA%'], 10), (['&HA&'], 10), (['&HA', '%'], 10),
            (['30', '000000000000000000E-19'], 3),  # dropped digits still place the point
            (['0000000000000000000000002'], 2),     # leading zeros are not significant
            (['1\rE\r2'], 100), (['5\r%'], 5),     # carriage returns inside a number
            # 18 digits count; the dropped 718 would have tipped the double up to the single
            # tie 3 - 2**-23, which rounds to 3; without them the count is 3 - 2**-22
            (['2.99999988079071022718'], 2),
        ]
        for arguments, gems in cases:
            with self.subTest(arguments=arguments):
                expected = lines_for(gems, WORKED)
                self.assertOutcome(run_tool(arguments, WORKED),
                                   gem_model.Outcome('gems', lines=expected))

    def test_random_texts_read_as_the_model_reads_them(self):
        # Short texts over the characters that matter to the reader, and a few that do not.
        generator = random.Random(5)
        alphabet = '0123456789' * 3 + '..EeDd&&HhOo%!#+-  \t\r\n,AaFf8x'
        texts = []
        while len(texts) < 600:
            text = ''.join(generator.choice(alphabet) for _ in range(generator.randint(1, 9)))
            try:
                if gem_model.parse_count(text) > 300:
                    continue  # a long run says nothing more about reading
            except gem_model.CountError:
                pass
            texts.append((text, gem_model.run([text], WORKED)))

        def one(case):
            text, outcome = case
            limit = len(gem_model.gem_report_bytes(outcome.lines or [])) + 1000
            return text, outcome, run_tool_bounded([text], WORKED, limit)

        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            for text, outcome, result in pool.map(one, texts):
                with self.subTest(text=text):
                    self.assertOutcome(result, outcome)

    def test_forty_thousand_with_a_long_mark(self):
        expected = lines_for(40000, TRICKY)
        self.assertOutcome(run_tool(['40000&'], TRICKY), gem_model.Outcome('gems', lines=expected))

    def test_usage_text(self):
        cases = [[], [''], ['0'], ['-5'], ['0.5'], ['abc'], ['.'], ['0.9999999'], ['-0'],
                 ['&HFFFF'], ['&H8000'], ['&', 'H10'], ['&'], ['E5'], ['1E-99999'],
                 ['-3.4028235E38'], ['&H'], ['+'], ['&O8'], ['\t', '\n'], ['- -5'],
                 # a carriage return in front is not skipped: no number follows it
                 ['\r5'], [' \r5'], ['\r&H3'], ['\r%']]
        for arguments in cases:
            with self.subTest(arguments=arguments):
                result = run_tool(arguments, LAST)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, b'')
                self.assertUsage(result.stdout)

    def test_error_reports(self):
        overflow, mismatch = gem_model.OVERFLOW, gem_model.TYPE_MISMATCH
        cases = [
            ('5.5%', mismatch), ('40000%', mismatch), ('1E2%', mismatch), ('-&H10', mismatch),
            ('32768%', mismatch), ('5.%', mismatch), ('2147483648&', mismatch),
            ('&H10000%', mismatch), ('&HFFFFFFFF&', mismatch), ('-%', mismatch),
            ('1E39', overflow), ('-1E39', overflow), ('1E400', overflow),
            ('-3.4028236E38', overflow), ('1E99999999', overflow), ('1D39', overflow),
            ('&H100000000', overflow), ('&O77777777777', overflow),
            ('16777216', overflow), ('16777215.5', overflow), ('2147483647&', overflow),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                result = run_tool([text], MIDNIGHT)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stderr, b'')
                self.assertErrorReport(result.stdout, message)


class LongRunTest(ToolTestCase):
    def test_a_hundred_thousand_gems(self):
        # Long enough for the running total to overflow the field and for most of the
        # variation's chains; compared line by line.
        for time_of_day in (TRICKY, MIDNIGHT):
            with self.subTest(time=time_text(time_of_day)):
                expected = lines_for(100000, time_of_day)
                self.assertTrue(expected[-1].startswith('%'))
                self.assertOutcome(run_tool(['100000'], time_of_day),
                                   gem_model.Outcome('gems', lines=expected))

    @unittest.skipUnless(os.environ.get('KESTRIVO_E2E_LONG'),
                         'set KESTRIVO_E2E_LONG=1: the model takes about a minute')
    def test_a_total_in_the_exponential_form(self):
        # Some three million gems: the total passes 10**9 and takes the exponential form,
        # and long before that it is too coarse to take in the smaller gems.
        count = 3500000
        time_of_day = WORKED
        digest = hashlib.sha256()
        last = None
        rng = gem_model.RandomSource()
        rng.seed_from_time(*time_of_day)
        for line in gem_model.gem_lines(float(count), rng):
            digest.update(line.encode('ascii') + b'\r\n')
            last = line
        self.assertRegex(last, r'^% [0-9]{6}\.[0-9]{2}E\+04 gp$')
        result = run_tool([str(count)], time_of_day)
        self.assertEqual((result.returncode, result.stderr), (0, b''))
        self.assertEqual(result.stdout[-len(last) - 2:], last.encode('ascii') + b'\r\n')
        self.assertEqual(hashlib.sha256(result.stdout).hexdigest(), digest.hexdigest())


if __name__ == '__main__':
    main()
