#!/usr/bin/env python3
"""Checks of the reference model itself, against values worked out by hand from the rules.

The end-to-end tests trust the model's bytes, so the model must first earn that trust
on every worked example it can be held to.
"""

import sys
sys.dont_write_bytecode = True  # keep the source tree free of caches

import os
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gem_model as g  # noqa: E402


class ScriptedDice:
    """A stand-in random source that answers rollDie with a fixed list of results."""

    def __init__(self, rolls):
        self.rolls = list(rolls)
        self.asked = []

    def roll_die(self, n):
        roll = self.rolls.pop(0)
        assert 1 <= roll <= n, (roll, n)
        self.asked.append(n)
        return roll


def held(decimal_text):
    return g.f32(Fraction(decimal_text))


class SinglePrecisionTest(unittest.TestCase):
    def test_rounding_to_single(self):
        cases = [
            (Fraction('0.7'), 0.699999988079071044921875),
            (Fraction('0.6'), 0.60000002384185791015625),
            (Fraction('0.9'), 0.89999997615814208984375),
            (Fraction(2 ** 24 + 1), 2.0 ** 24),            # tie goes to the even neighbour
            (Fraction(2 ** 24 + 3), 2.0 ** 24 + 4),        # tie goes up to the even one
            (Fraction(2 ** 128 - 2 ** 103), float('inf')),  # the first magnitude to overflow
            (Fraction(2 ** 128 - 2 ** 103 - 1), 2.0 ** 128 - 2.0 ** 104),
            (Fraction(1, 2 ** 150), 0.0),                   # half the least subnormal: to even
            (Fraction(3, 2 ** 150), 2.0 ** -148),
        ]
        for exact, single in cases:
            with self.subTest(exact=exact):
                self.assertEqual(g.f32(exact), single)


class RandomSourceTest(unittest.TestCase):
    def test_seed_word_and_first_roll_at_the_worked_time(self):
        self.assertEqual(g.seed_word(12, 34, 56, 78), 0xDEFF)
        rng = g.RandomSource()
        rng.seed_from_time(12, 34, 56, 78)
        self.assertEqual(rng.state, 0xDEFF00)
        self.assertEqual(rng.roll_die(100), 89)

    def test_midnight_seeds_from_minus_zero(self):
        # -0.0 has only the sign bit set: top word 0x8000, next word 0
        self.assertEqual(g.seed_word(0, 0, 0, 0), 0x8000)

    def test_the_generator_step_by_hand(self):
        rng = g.RandomSource()
        self.assertEqual(rng.state, 327680)
        self.assertEqual(rng.draw(), (327680 * 16598013 + 12820163) % 16777216)
        rng.state = 0
        self.assertEqual(rng.draw(), 12820163)
        rng.state = 0
        # u = 12820163 / 2**24 = 0.764..., so a d100 gives 77 and a d6 gives 5
        self.assertEqual(rng.roll_die(100), 77)
        rng.state = 0
        self.assertEqual(rng.roll_die(6), 5)

    def test_coin_turns_at_one_half(self):
        rng = g.RandomSource()
        for state_after, side in ((2 ** 23 - 1, 0), (2 ** 23, 1), (0, 0), (2 ** 24 - 1, 1)):
            # choose the previous state so that the next draw lands on state_after
            inverse = pow(g.MULTIPLIER, -1, g.MODULUS)
            rng.state = (state_after - g.INCREMENT) * inverse % g.MODULUS
            self.assertEqual(rng.coin(), side, state_after)


class GemTablesTest(unittest.TestCase):
    def test_tables_cover_every_roll_once(self):
        sizes = [len(table) for _, _, table in g.CATEGORIES]
        self.assertEqual(sizes, [50, 41, 22, 14, 18, 18, 15, 12])
        names = [row[1] for _, _, table in g.CATEGORIES for row in table]
        self.assertEqual(len(set(names)), 190)
        for name in names:
            self.assertTrue(3 <= len(name) <= 18 and name.isascii(), name)
        for _, _, table in g.CATEGORIES:
            highs = [row[0] for row in table]
            self.assertEqual(highs, sorted(set(highs)))
            self.assertEqual(highs[-1], 100)

    def test_selection_by_rolls(self):
        cases = [  # (category roll, table roll, value draw or None, name, value)
            (24, 1, None, 'Agni Mani', 10), (25, 100, None, 'Zircon', 50),
            (63, 23, None, "Angel's Skin", 100), (64, 96, None, 'Topaz', 500),
            (78, 1, None, 'Aquamarine', 500), (79, 79, None, 'Star Metal', 10000),
            (88, 13, None, 'Hornbill Ivory', held('0.7')), (88, 25, 5, 'Ivory', 5),
            (89, 37, None, 'Purple Star Cowrie', 4000), (89, 86, 1, 'Shambos', 1),
            (89, 91, None, 'Trochus', 4), (89, 52, None, 'Mother-of-Pearl', 0.5),
            (90, 77, None, 'Shou Lung Amethyst', 1000), (98, 100, None, 'Zendalure', 1000),
            (99, 70, None, 'Rouge Stone', 5000), (100, 86, None, 'Star Ruby', 5000),
            (79, 31, None, 'Lumachella', held('2.6')), (80, 80, None, 'Sulabra', held('0.7')),
        ]
        for category, table, draw, name, value in cases:
            with self.subTest(name=name):
                rolls = [category, table] + ([draw] if draw else [])
                dice = ScriptedDice(rolls)
                self.assertEqual(g.select_gem(dice), (name, value))
                self.assertEqual(dice.rolls, [], 'every scripted roll is used')
                self.assertEqual(dice.asked, [100, 100] + ([5] if draw else []))

    def test_abalone_value_from_its_coin(self):
        class Coin(ScriptedDice):
            def coin(self):
                return self.rolls.pop(0)
        self.assertEqual(g.select_gem(Coin([89, 7, 0])), ('Abalone', 10))
        self.assertEqual(g.select_gem(Coin([89, 1, 1])), ('Abalone', 25))


class VariationTest(unittest.TestCase):
    def vary(self, value, rolls):
        dice = ScriptedDice(rolls)
        result = g.vary_value(value, dice)
        self.assertEqual(dice.rolls, [], 'every scripted roll is used')
        return result, dice.asked

    def test_faces(self):
        cases = [  # (value, rolls, expected value, dice asked)
            (10, [34], 10, [100]),
            (10, [100], 10, [100]),
            (10, [33, 2], 20, [100, 6]),
            (0.5, [1, 5], 0.25, [100, 6]),
            (5, [1, 5], 2.5, [100, 6]),
            (100, [1, 1, 1, 4], 1000, [100, 6, 6, 6]),
            (50, [1, 6, 6, 6, 3], 2.5, [100, 6, 6, 6, 6]),
            (50, [1, 3, 2], 60, [100, 6, 6]),
            (held('0.6'), [1, 3, 5], 0.900000035762786865234375, [100, 6, 6]),
            (held('0.9'), [1, 4, 1], 0.810000002384185791015625, [100, 6, 4]),
        ]
        for value, rolls, expected, asked in cases:
            with self.subTest(value=value, rolls=rolls):
                self.assertEqual(self.vary(value, rolls), (expected, asked))

    def test_tenths_on_fifty_and_a_thousand_are_exact(self):
        for r in range(1, 7):
            self.assertEqual(self.vary(50, [1, 3, r])[0], 50 + 5 * r)
            self.assertEqual(self.vary(1000, [1, 3, r])[0], 1000 + 100 * r)
        for r in range(1, 5):
            self.assertEqual(self.vary(50, [1, 4, r])[0], 50 - 5 * r)
            self.assertEqual(self.vary(1000, [1, 4, r])[0], 1000 - 100 * r)

    def test_single_steps(self):
        up = {10: 50, 50: 100, 100: 500, 500: 1000, 1000: 5000, 5000: 10000,
              10000: 20000, 45: 90, 4000: 8000, 25: 50}
        down = {5000: 1000, 1000: 500, 500: 100, 100: 50, 50: 10, 10: 5, 20: 10, 4000: 2000}
        for before, after in up.items():
            self.assertEqual(g.step_up(float(before)), after, before)
        for before, after in down.items():
            self.assertEqual(g.step_down(float(before)), after, before)


class PictureTest(unittest.TestCase):
    def test_fields(self):
        cases = [
            (0.0, ' ' * 6 + '0.00'), (0.5, ' ' * 6 + '0.50'), (0.625, ' ' * 6 + '0.63'),
            (0.3125, ' ' * 6 + '0.31'), (0.0048828125, ' ' * 6 + '0.00'),
            (held('2.6'), ' ' * 6 + '2.60'), (10.0, ' ' * 5 + '10.00'),
            (held('99.995'), ' ' * 4 + '100.00'), (held('999.995'), ' ' * 4 + '999.99'),
            (1234.5, '  1,234.50'), (held('12345.675'), ' 12,345.67'),
            (999999.9375, '999,999.94'), (1e6, '%1,000,000.00'),
            (1048576.125, '%1,048,576.13'), (16777216.0, '%16,777,216.00'),
            (999999936.0, '%999,999,936.00'), (1e9, '% 100000.00E+04'),
            (1234567936.0, '% 123456.79E+04'), (-5.0, '     -5.00'),
            (-999999.0, '%-999,999.00'), (-0.125, '     -0.13'), (-0.0, '      0.00'),
            (2.0 ** 127, '% 170141.18E+33'),  # 1.7014118346046923e38
        ]
        for value, field in cases:
            with self.subTest(value=value):
                self.assertEqual(g.picture(value), field)


    def test_whole_lines(self):
        self.assertEqual(g.gem_line('Banded Agate', 10.0), '     10.00 gp Banded Agate')
        self.assertEqual(g.total_line(2570.0), '  2,570.00 gp')
        self.assertEqual(g.gem_line('Diamond', 2560000.0), '%2,560,000.00 gp Diamond')
        self.assertEqual(len(g.gem_line('Snowflake Obsidian', 10.0)), 32)


class HoardTest(unittest.TestCase):
    def test_cents_round_the_exact_value_half_up(self):
        cases = [  # (value, cents): the single-precision value is rounded, not its text
            (0.125, 13), (0.625, 63), (166.125, 16613),                      # exact ties go up
            (held('2.675'), 267), (held('1.005'), 100), (held('0.005'), 0),  # held below a tie
            (held('0.7'), 70), (held('0.9'), 90), (held('2.2'), 220),
            (0.0048828125, 0), (1650.0, 165000), (999999.9375, 99999994),
            (2560000.0, 256000000),
        ]
        for value, cents in cases:
            with self.subTest(value=value):
                self.assertEqual(g.cents(value), cents)

    def test_amount_texts(self):
        cases = [  # (cents, plain, grouped, trimmed)
            (0, '0.00', '0.00', '0'), (13, '0.13', '0.13', '0.13'), (50, '0.50', '0.50', '0.5'),
            (10000, '100.00', '100.00', '100'), (165000, '1650.00', '1,650.00', '1650'),
            (16613, '166.13', '166.13', '166.13'), (16610, '166.10', '166.10', '166.1'),
            (123456789, '1234567.89', '1,234,567.89', '1234567.89'),
            (167772150000, '1677721500.00', '1,677,721,500.00', '1677721500'),
        ]
        for cents, plain, grouped, trimmed in cases:
            with self.subTest(cents=cents):
                self.assertEqual(g.amount_text(cents), plain)
                self.assertEqual(g.amount_text(cents, grouped=True), grouped)
                self.assertEqual(g.amount_text(cents, trimmed=True), trimmed)

    def test_a_summary_worked_out_by_hand(self):
        def gem(name, category, value):
            return {'name': name, 'category': category, 'value': value}
        gems = [gem('Jade', 'Base100', 100.0), gem('Ruby', 'Base5000', 5000.0),
                gem('Irtios', 'Base50', 10.0), gem('Diamond', 'Base5000', 5000.0),
                gem('Ruby', 'Base5000', 5000.0), gem('Alabaster', 'PricedMaterial', 0.5),
                gem('Irtios', 'Base50', 50.0), gem('Star Metal', 'PricedMaterial', 10000.0),
                gem('Sulabra', 'PricedMaterial', held('0.7')), gem('Ruby', 'Base5000', 10000.0)]
        gems += [gem('Alabaster', 'PricedMaterial', 0.5)] * 2000
        self.assertEqual(g.summary_lines(gems), [
            '         1 x  10,000.00 gp =         10,000.00 gp  Ruby',
            '         1 x   5,000.00 gp =          5,000.00 gp  Diamond',
            '         2 x   5,000.00 gp =         10,000.00 gp  Ruby',
            '         4 Base5000        =         25,000.00 gp',
            '',
            '         1 x  10,000.00 gp =         10,000.00 gp  Star Metal',
            '         1 x       0.70 gp =              0.70 gp  Sulabra',
            '     2,001 x       0.50 gp =          1,000.50 gp  Alabaster',
            '     2,003 PricedMaterial  =         11,001.20 gp',
            '',
            '         1 x     100.00 gp =            100.00 gp  Jade',
            '         1 Base100         =            100.00 gp',
            '',
            '         1 x      50.00 gp =             50.00 gp  Irtios',
            '         1 x      10.00 gp =             10.00 gp  Irtios',
            '         2 Base50          =             60.00 gp',
            '',
            '     2,010 gems            =         36,161.20 gp',
        ])


class ParseCountTest(unittest.TestCase):
    def test_counts(self):
        cases = [
            ('', 0), ('0', 0), ('-5', -5), ('0.5', 0.5), ('abc', 0), ('.', 0),
            ('5.7', g.f32(Fraction('5.7'))), ('5.', 5), ('0.99999998', 1),
            ('0.9999999', g.f32(Fraction('0.9999999'))), ('2.9999999', 3),
            ('1e1', 10), ('1E1', 10), ('1d1', 10), ('&ha', 10), ('1 2', 12), ('\t7', 7),
            ('5,000', 5), ('5-3', 5), ('5 gems', 5), ('12.5.3', 12.5),
            ('&H0A', 10), ('&O12', 10), ('&12', 10), ('&17', 15), ('&HFFFF', -1),
            ('&H8000', -32768), ('&H7FFF', 32767), ('&H10000', 65536),
            ('&HFFFFFFFF', -1), ('& H10', 0), ('&HFFFF&', 65535), ('&H-1', -1),
            ('5%', 5), ('5!', 5), ('5#', 5), ('5&', 5), ('40000&', 40000),
            ('1E', 1), ('1E+', 1), ('1D2', 100), ('E5', 0), ('- 5', -5),
            ('-3.4028235E38', -g.f32(Fraction(2 ** 128 - 2 ** 104))),
            # only 18 digits count: the dropped 718 would have lifted the double to the
            # tie 3 - 2**-23, which rounds to 3; without them it stays below and gives 3 - 2**-22
            ('2.99999988079071022718', 3 - 2 ** -22),
            ('300000000000000000000E-20', 3),  # dropped digits still place the point
            ('0.000000000000000000012345', g.f32(Fraction('1.2345e-20'))),
            ('1E-99999', 0), ('-0', 0), ('16777215.5', 16777216),
            ('\r5', 0), (' \r5', 0), ('-\r5', -5), ('5\r%', 5), ('1\rE\r2', 100),
        ]
        for text, count in cases:
            with self.subTest(text=text):
                self.assertEqual(g.parse_count(text), count)

    def test_count_errors(self):
        cases = [
            ('5.5%', g.TYPE_MISMATCH), ('40000%', g.TYPE_MISMATCH), ('1E2%', g.TYPE_MISMATCH),
            ('-&H10', g.TYPE_MISMATCH), ('-%', g.TYPE_MISMATCH), ('&H10000%', g.TYPE_MISMATCH),
            ('&HFFFFFFFF&', g.TYPE_MISMATCH), ('2147483648&', g.TYPE_MISMATCH),
            ('1E39', g.OVERFLOW), ('-1E39', g.OVERFLOW), ('1E400', g.OVERFLOW),
            ('-3.4028236E38', g.OVERFLOW), ('&H100000000', g.OVERFLOW),
            ('1E99999999999', g.OVERFLOW),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(g.CountError) as caught:
                    g.parse_count(text)
                self.assertEqual(str(caught.exception), message)

    def test_huge_counts_end_in_overflow(self):
        self.assertEqual(g.run(['16777216'], (1, 2, 3, 4)).message, g.OVERFLOW)
        self.assertEqual(g.run(['16777215.5'], (1, 2, 3, 4)).message, g.OVERFLOW)


class RunTest(unittest.TestCase):
    def test_count_gives_gems_plus_total(self):
        outcome = g.run(['3'], (12, 34, 56, 78))
        self.assertEqual(len(outcome.lines), 4)
        self.assertTrue(outcome.lines[-1].endswith(' gp'))


if __name__ == '__main__':
    unittest.main()
