#!/usr/bin/env python3
"""A second, deliberately plain model of kestrivo's redirected output.

It favours exactness over speed: every single-precision result is rounded once
from an exact Fraction, and amounts are pictured with Decimal arithmetic.  The
end-to-end tests compare the real binary's bytes with what this model predicts.

Run it by hand:  gem_model.py HH:MM:SS.hh [argument ...]
"""

import math
import struct
import sys
from decimal import Context, Decimal, ROUND_HALF_UP
from fractions import Fraction

# ---------------------------------------------------------------- single precision

F32_MAX_BOUND = 2 ** 128 - 2 ** 103  # the first magnitude that rounds to infinity


def f32(x):
    """The single-precision value nearest to the exact x (ties to even).

    x is an int, a float or a Fraction; it is taken exactly, as a ratio of integers."""
    n, d = x.as_integer_ratio()
    return _f32_ratio(n, d)


def f32_sum(a, b):
    """The exact sum of two floats, rounded once to single precision."""
    (n1, d1), (n2, d2) = a.as_integer_ratio(), b.as_integer_ratio()
    return _f32_ratio(n1 * d2 + n2 * d1, d1 * d2)


def _f32_ratio(n, d):
    if n == 0:
        return 0.0
    negative = n < 0
    n = abs(n)
    e = n.bit_length() - d.bit_length()
    # make 2**e <= n/d < 2**(e+1)
    if (n << max(-e, 0)) < (d << max(e, 0)):
        e -= 1
    shift = max(e - 23, -149)  # 24 significant bits, or the subnormal grid
    num, den = (n, d << shift) if shift >= 0 else (n << -shift, d)
    q, r = divmod(num, den)
    if 2 * r > den or (2 * r == den and q % 2 == 1):
        q += 1
    if q.bit_length() + shift > 128:  # q * 2**shift >= 2**128
        return -math.inf if negative else math.inf
    value = math.ldexp(q, shift)
    return -value if negative else value


def f32_from_double(x):
    """Round a double to single the way a C cast does (to nearest, ties to even)."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


# ---------------------------------------------------------------- random source

MULTIPLIER = 0xFD43FD
INCREMENT = 0xC39EC3
MODULUS = 1 << 24


def seed_word(hours, minutes, seconds, hundredths):
    """The 16-bit seed word from a time of day, negated and widened to double."""
    t = f32(Fraction(((60 * hours + minutes) * 60 + seconds) * 100 + hundredths, 100))
    seed = -t  # at midnight this is -0.0, which keeps its sign bit
    bits = struct.unpack('<Q', struct.pack('<d', seed))[0]
    return ((bits >> 48) ^ (bits >> 32)) & 0xFFFF


class RandomSource:
    def __init__(self, state=327680):
        self.state = state

    def seed_from_time(self, hours, minutes, seconds, hundredths):
        self.state = seed_word(hours, minutes, seconds, hundredths) << 8

    def draw(self):
        """Advance and return the state; the draw u is state / 2**24."""
        self.state = (self.state * MULTIPLIER + INCREMENT) % MODULUS
        return self.state

    def roll_die(self, n):
        # floor(u*n + 1) with u = state / 2**24, in whole numbers
        return self.draw() * n // MODULUS + 1

    def coin(self):
        # floor(u + 0.5): 1 exactly when u >= 0.5
        return 1 if self.draw() >= MODULUS // 2 else 0


# ---------------------------------------------------------------- gem tables

# (highest category roll, base value or None, table); a table is a list of
# (highest table roll, name, value rule) where the rule is None for the
# base-valued categories, a decimal text for a fixed value, or 'd5' / 'coin'.
BASE10 = [
    (2, 'Agni Mani'), (4, 'Algae'), (6, 'Augelite'), (8, 'Azurite'),
    (10, 'Banded Agate'), (12, 'Bluestone'), (14, 'Blue Quartz'), (16, 'Chrysocolla'),
    (18, 'Corstal'), (20, 'Crown of Silver'), (22, 'Disthene'), (24, 'Epidote'),
    (26, 'Eye Agate'), (28, 'Fire Agate'), (30, 'Fluorspar'), (32, 'Frost Agate'),
    (34, 'Goldline'), (36, 'Greenstone'), (38, 'Hematite'), (40, 'Lapis Lazuli'),
    (42, 'Hyaline'), (44, 'Lynx Eye'), (46, 'Malachite'), (48, 'Moss Agate'),
    (50, 'Microline'), (52, 'Nelvine'), (54, 'Nune'), (56, 'Obsidian'),
    (58, 'Oolite'), (60, 'Ophealine'), (62, 'Rhodochrosite'), (64, 'Rosaline'),
    (66, 'Sagenite'), (68, 'Sanidine'), (70, 'Sarbossa'), (72, 'Satin Spar'),
    (74, 'Sharpstone'), (76, 'Sheen'), (78, 'Silkstone'), (80, 'Snowflake Obsidian'),
    (82, 'Sunstone'), (84, 'Thuparlial'), (86, 'Tiger Eye Agate'), (88, 'Turquoise'),
    (90, 'Variscite'), (92, 'Violane'), (94, 'Webstone'), (96, 'Wonderstone'),
    (98, 'Woodtine'), (100, 'Zarbrina'),
]
BASE50 = [
    (2, 'Alestone'), (4, 'Andar'), (6, 'Aventurine'), (10, 'Bloodstone'),
    (12, 'Boakhar'), (15, 'Carnelian'), (18, 'Chalcedony'), (21, 'Chrysoprase'),
    (24, 'Citrine'), (26, 'Clelophane'), (28, 'Datchas'), (30, 'Dioptase'),
    (32, 'Gold Sheen'), (34, 'Hambergyle'), (36, 'Hydrophane'), (38, 'Hypersthene'),
    (40, 'Iol'), (43, 'Jasper'), (45, 'Irtios'), (47, 'Luriyl'),
    (49, 'Malacon'), (51, 'Mellochrysos'), (54, 'Moonstone'), (56, 'Mykaro'),
    (58, 'Mynteer'), (62, 'Onyx'), (64, 'Orprase'), (66, 'Phenalope'),
    (68, 'Rainbow Obsidian'), (72, 'Rock Crystal'), (74, 'Samarskite'), (77, 'Sardonyx'),
    (80, 'Serpentine'), (82, 'Skydrop'), (86, 'Smoky Quartz'), (88, 'Spodumene'),
    (91, 'Star Rose Quartz'), (93, 'Tabasheer'), (95, 'Tchazar'), (97, 'Witherite'),
    (100, 'Zircon'),
]
BASE100 = [
    (6, 'Alexandrite'), (14, 'Amber'), (22, 'Amethyst'), (26, "Angel's Skin"),
    (30, 'Brandeen'), (36, 'Chrysoberyl'), (44, 'Coral'), (48, 'Jargoon'),
    (54, 'Jade'), (60, 'Jet'), (64, 'Kornerupine'), (68, "Laeral's Tears"),
    (72, 'Octel'), (76, 'Scapra'), (80, 'Shandon'), (84, 'Sinhalite'),
    (88, 'Star Diopside'), (92, 'Tourmaline'), (94, 'Tremair'), (96, 'Ulvaen'),
    (98, 'Waterstar'), (100, 'Ziose'),
]
BASE500 = [
    (7, 'Aquamarine'), (14, 'Euclase'), (21, 'Flamedance'), (29, 'Garnet'),
    (37, 'Heliodor'), (44, 'Horn Coral'), (51, 'Orbaline'), (59, 'Pearl'),
    (67, 'Peridot'), (75, 'Raindrop'), (81, 'Rusteen'), (88, 'Spheen'),
    (95, 'Spinel'), (100, 'Topaz'),
]
PRICED_MATERIAL = [
    (6, 'Alabaster', '0.5'), (12, 'Archon', '2'), (18, 'Hornbill Ivory', '0.7'),
    (24, 'Iris Agate', '2'), (30, 'Ivory', 'd5'), (36, 'Lumachella', '2.6'),
    (42, 'Luspeel', '3'), (48, 'Marble', '3'), (54, 'Meerschaum', '2'),
    (60, 'Pipestone', '1'), (66, 'Psaedros', '0.6'), (72, 'Serpentine Stone', '3'),
    (78, 'Soapstone', '0.9'), (79, 'Star Metal', '10000'), (85, 'Sulabra', '0.7'),
    (91, 'Tempskya', '1'), (95, 'Turritella', '0.8'), (100, 'Xylopal', '2.2'),
]
SHELL = [
    (7, 'Abalone', 'coin'), (14, 'Black Helmet', '45'), (21, 'Conch', '10'),
    (28, 'Tiger Cowrie', '10'), (33, 'Pearl Cowrie', '20'), (36, 'Opal Cowrie', '100'),
    (37, 'Purple Star Cowrie', '4000'), (44, 'Flame Helmet', '50'),
    (51, 'Horned Helmet', '50'), (58, 'Mother-of-Pearl', '0.5'), (65, 'Nacre', '1'),
    (72, 'Nautilus', '5'), (79, 'Red Helmet', '20'), (85, 'Sardonyx Helmet', '40'),
    (90, 'Shambos', 'd5'), (94, 'Trochus', '4'), (98, 'Turbo', '1'), (100, 'Unio', '1'),
]
BASE1000 = [
    (8, 'Black Opal'), (16, 'Fire Opal'), (24, 'Jasmal'), (32, 'Moonbar'),
    (40, 'Opal'), (48, 'Orblen'), (56, 'Orl'), (64, 'Ravenar'),
    (72, 'Red Tears'), (76, 'Sapphire'), (79, 'Shou Lung Amethyst'),
    (82, 'Shou Lung Topaz'), (89, 'Tomb Jade'), (94, 'Water Opal'), (100, 'Zendalure'),
]
BASE5000 = [
    (6, 'Amaratha'), (17, 'Beljuril'), (25, 'Black Sapphire'), (36, 'Diamond'),
    (47, 'Emerald'), (58, 'Jacinth'), (69, "King's Tears"), (71, 'Rouge Stone'),
    (82, 'Ruby'), (85, 'Shou Lung Emerald'), (93, 'Star Ruby'), (100, 'Star Sapphire'),
]

CATEGORIES = [
    (24, 10, BASE10), (48, 50, BASE50), (63, 100, BASE100), (78, 500, BASE500),
    (88, None, PRICED_MATERIAL), (89, None, SHELL), (98, 1000, BASE1000),
    (100, 5000, BASE5000),
]


def first_at_or_above(rows, roll):
    return next(row for row in rows if roll <= row[0])


# The categories' names as the JSON report spells them, in the order of CATEGORIES.
CATEGORY_NAMES = ['Base10', 'Base50', 'Base100', 'Base500', 'PricedMaterial', 'Shell',
                  'Base1000', 'Base5000']


def select_gem(rng):
    """One gem as (name, value): category roll, table roll, maybe a value draw."""
    _, name, value = select_gem_in_category(rng)
    return name, value


def select_gem_in_category(rng):
    """One gem as (category name, name, value)."""
    category = first_at_or_above(CATEGORIES, rng.roll_die(100))
    category_name = CATEGORY_NAMES[CATEGORIES.index(category)]
    _, base, table = category
    entry = first_at_or_above(table, rng.roll_die(100))
    name = entry[1]
    if base is not None:
        return category_name, name, float(base)
    rule = entry[2]
    if rule == 'd5':
        return category_name, name, float(rng.roll_die(5))
    if rule == 'coin':
        return category_name, name, float(rng.coin() * 15 + 10)
    return category_name, name, f32(Fraction(rule))


# ---------------------------------------------------------------- value variation

def step_up(v):
    for rung, nxt in ((1000, 5000), (500, 1000), (100, 500), (50, 100), (10, 50)):
        if v == rung:
            return float(nxt)
    return f32(Fraction(v) * 2)


def step_down(v):
    for rung, nxt in ((50, 10), (100, 50), (500, 100), (1000, 500), (5000, 1000)):
        if v == rung:
            return float(nxt)
    return f32(Fraction(v) / 2)


def vary_value(v, rng):
    return vary_value_described(v, rng)[0]


def vary_value_described(v, rng):
    """(new value, what was done): None when the variation roll leaves the value, else
    {'face': name} with 'steps' made or the 'tenths' multiplier where the face has one."""
    if rng.roll_die(100) > 33:
        return v, None
    face = rng.roll_die(6)
    if face == 1:
        v, steps = step_up(v), 1
        while rng.roll_die(6) == 1:
            v, steps = step_up(v), steps + 1
        return v, {'face': 'StepUp', 'steps': steps}
    if face == 2:
        return f32(Fraction(v) * 2), {'face': 'Double'}
    if face == 3:
        tenths = rng.roll_die(6) + 10
        return f32(tenths * Fraction(v) / 10), {'face': 'RaiseTenths', 'tenths': tenths}
    if face == 4:
        tenths = 10 - rng.roll_die(4)
        return f32(tenths * Fraction(v) / 10), {'face': 'LowerTenths', 'tenths': tenths}
    if face == 5:
        return f32(Fraction(v) / 2), {'face': 'Halve'}
    v, steps = step_down(v), 1
    while rng.roll_die(6) == 6:
        v, steps = step_down(v), steps + 1
    return v, {'face': 'StepDown', 'steps': steps}


# ---------------------------------------------------------------- numeric picture

INTEGER_POSITIONS = 7
DECIMAL_PLACES = 2
_WIDE = Context(prec=200, rounding=ROUND_HALF_UP)
_SIXTEEN = Context(prec=16, rounding=ROUND_HALF_UP)
_EIGHT = Context(prec=INTEGER_POSITIONS - 1 + DECIMAL_PLACES, rounding=ROUND_HALF_UP)


def picture(value):
    """The field "###,###.##" for a single-precision value held in a Python float."""
    negative = value < 0
    magnitude = abs(Decimal(value))  # exact: a float holds the single value exactly
    figure = _SIXTEEN.plus(magnitude)
    rounded = figure.quantize(Decimal(1).scaleb(-DECIMAL_PLACES), context=_WIDE)
    whole = int(rounded)
    cents = int((rounded - whole).scaleb(DECIMAL_PLACES))
    integer_text = ('-' if negative else '') + (f'{whole:,}' if whole else '')
    width = len(integer_text)
    decimals = f'{cents:0{DECIMAL_PLACES}d}'
    if width <= INTEGER_POSITIONS:
        if whole == 0 and width < INTEGER_POSITIONS:
            integer_text += '0'
            width += 1
        return ' ' * (INTEGER_POSITIONS - width) + integer_text + '.' + decimals
    if width <= INTEGER_POSITIONS + 4:
        return '%' + integer_text + '.' + decimals
    eight = _EIGHT.plus(figure)
    digits = ''.join(map(str, eight.as_tuple().digits)).ljust(8, '0')[:8]
    exponent = eight.adjusted() - (INTEGER_POSITIONS - 2)
    return ('%' + ('-' if negative else ' ') + digits[:6] + '.' + digits[6:] + 'E'
            + ('-' if exponent < 0 else '+') + f'{abs(exponent):02d}')


# ---------------------------------------------------------------- count parsing

WHITESPACE = ' \t\n\r'


class CountError(Exception):
    pass


OVERFLOW = 'Overflow'
TYPE_MISMATCH = 'Type mismatch'


def _to_single(exact):
    """The double nearest to the exact value, then rounded to single; Overflow at infinity."""
    try:
        d = float(exact)  # correctly rounded to double
    except OverflowError:
        raise CountError(OVERFLOW)
    if abs(d) >= F32_MAX_BOUND:
        raise CountError(OVERFLOW)
    return f32_from_double(d) + 0.0  # + 0.0 turns a negative zero into zero


def _parse_radix(text, i):
    """text[i] is '&'.  Returns the count."""
    i += 1
    base = 8
    if i < len(text) and text[i] in 'hH':
        base, i = 16, i + 1
    elif i < len(text) and text[i] in 'oO':
        i += 1
    sign = 1
    if i < len(text) and text[i] in '+-':
        sign = -1 if text[i] == '-' else 1
        i += 1
    digits = '0123456789abcdef'[:base]
    magnitude, any_digit = 0, False
    while i < len(text) and text[i].lower() in digits:
        magnitude = magnitude * base + digits.index(text[i].lower())
        any_digit = True
        i += 1
        if magnitude >= 1 << 32:
            raise CountError(OVERFLOW)  # digits worth more than 32 bits
    mark = text[i] if i < len(text) else ''
    if mark in ('%', '&') and not any_digit:
        raise CountError(TYPE_MISMATCH)
    pattern = (sign * magnitude) % (1 << 32)
    if mark == '&':
        if not -2 ** 31 <= sign * magnitude < 2 ** 31:
            raise CountError(TYPE_MISMATCH)
        value = pattern - (1 << 32) if pattern >= 1 << 31 else pattern
    elif pattern >> 16 == 0:
        value = pattern - (1 << 16) if pattern >= 1 << 15 else pattern
    else:
        value = pattern - (1 << 32) if pattern >= 1 << 31 else pattern
    if mark == '%' and not -32768 <= value <= 32767:
        raise CountError(TYPE_MISMATCH)
    return _to_single(value)


def _parse_decimal(text, i):
    n = len(text)

    def skip(j):
        while j < n and text[j] in WHITESPACE:
            j += 1
        return j

    # Only blanks, tabs and line feeds in front were skipped; a carriage return there is
    # not inside a number yet, so it ends the (empty) number like any other character.
    sign = 1
    if i < n and text[i] in '+-':
        sign = -1 if text[i] == '-' else 1
        i = skip(i + 1)
    mantissa = ''   # significant digits, at most 18 of them
    scale = 0       # power of ten the kept digits are to be multiplied by
    any_digit = seen_point = has_exponent = False
    while i < n:
        c = text[i]
        if c.isdigit() and c.isascii():
            any_digit = True
            if mantissa or c != '0':
                if len(mantissa) < 18:
                    mantissa += c
                    if seen_point:
                        scale -= 1
                elif not seen_point:
                    scale += 1  # a dropped digit before the point still moves it
            elif seen_point:
                scale -= 1  # a leading zero after the point
        elif c == '.' and not seen_point:
            seen_point = True
        else:
            break
        i = skip(i + 1)
    exponent = 0
    if i < n and text[i] in 'eEdD':
        has_exponent = True
        i = skip(i + 1)
        exp_sign = 1
        if i < n and text[i] in '+-':
            exp_sign = -1 if text[i] == '-' else 1
            i = skip(i + 1)
        while i < n and text[i].isdigit() and text[i].isascii():
            exponent = min(exponent * 10 + int(text[i]), 32767)
            i = skip(i + 1)
        exponent *= exp_sign
    mark = text[i] if i < n else ''
    if not any_digit:
        if mark in ('%', '&'):
            raise CountError(TYPE_MISMATCH)
        return 0.0
    digits = int(mantissa) if mantissa else 0
    power = scale + exponent
    if digits and power + len(mantissa) > 400:
        raise CountError(OVERFLOW)  # beyond any double; spares a huge power of ten
    if not digits or power + len(mantissa) < -400:
        digits, power = 0, 0        # below any double: reads as zero
    exact = sign * digits * Fraction(10) ** power
    count = _to_single(exact)
    if mark in ('%', '&'):
        low, high = (-32768, 32767) if mark == '%' else (-2 ** 31, 2 ** 31 - 1)
        if seen_point or has_exponent or not low <= exact <= high:
            raise CountError(TYPE_MISMATCH)
    return count


def parse_count(text):
    """The count read from the argument text, a single value; raises CountError."""
    i = 0
    while i < len(text) and text[i] in ' \t\n':
        i += 1
    if i < len(text) and text[i] == '&':
        return _parse_radix(text, i)
    return _parse_decimal(text, i)


# ---------------------------------------------------------------- the run

USAGE_LINES = [
    'Usage:  KESTRIVO n',
    '',
    '  n is the number of gems to roll-up.  Gems are selected from tables',
    '  found in the Forgotten Realms Adventures book by TSR for the AD&D',
    '  Role-Playing game.  A treasure generator may soon follow.  If you',
    '  have any comments or suggestions please let me know.  I can be',
]

GEM_LIMIT = 2 ** 24  # the gem counter can never step past this


def gem_line(name, value):
    return picture(value) + ' gp ' + name


def total_line(total):
    return picture(total) + ' gp'


def gem_lines(count, rng):
    """The report lines for a count of at least 1, the total line last."""
    total = 0.0
    counter, limit = 1.0, count
    while counter <= limit:
        name, value = select_gem(rng)
        value = vary_value(value, rng)
        total = f32_sum(total, value)
        yield gem_line(name, value)
        counter = f32_sum(counter, 1.0)
    yield total_line(total)


def gem_records(count, time_of_day):
    """The gems of a run of count (at least 1) as the JSON report gives them, and the
    total: ([{'name', 'category', 'base_value', 'value', 'variation'}, ...], total)."""
    rng = RandomSource()
    rng.seed_from_time(*time_of_day)
    records, total = [], 0.0
    counter = 1.0
    while counter <= count:
        category, name, base = select_gem_in_category(rng)
        value, variation = vary_value_described(base, rng)
        total = f32_sum(total, value)
        records.append({'name': name, 'category': category, 'base_value': base,
                        'value': value, 'variation': variation})
        counter = f32_sum(counter, 1.0)
    return records, total


class Outcome:
    """What one run writes: ('gems', lines) | ('usage', None) | ('error', message)."""

    def __init__(self, kind, lines=None, message=None):
        self.kind, self.lines, self.message = kind, lines, message


def run(arguments, time_of_day):
    """The outcome of one run with the given arguments at (h, m, s, hundredths)."""
    rng = RandomSource()
    rng.seed_from_time(*time_of_day)
    try:
        count = parse_count(' '.join(arguments))
        if count >= GEM_LIMIT:
            raise CountError(OVERFLOW)
    except CountError as error:
        return Outcome('error', message=str(error))
    if count < 1:
        return Outcome('usage')
    return Outcome('gems', lines=list(gem_lines(count, rng)))


def gem_report_bytes(lines):
    return b''.join(line.encode('ascii') + b'\r\n' for line in lines)


# ---------------------------------------------------------------- exact amounts and the hoard

def cents(value):
    """A single-precision value (held exactly in a Python float) in whole cents, rounded
    half up from its exact decimal value, as its report line shows it."""
    return int((Decimal(value) * 100).to_integral_value(rounding=ROUND_HALF_UP))


def amount_text(cents, grouped=False, trimmed=False):
    """Cents as a decimal amount: "1234.56"; "1,234.56" grouped; trimmed, without the
    trailing zeros of the decimals and a point left bare ("1650", "166.1")."""
    amount = Decimal(cents).scaleb(-2)
    if trimmed:
        return format(amount.normalize(), 'f')
    return format(amount, ',.2f' if grouped else '.2f')


# The summary's order of the categories, the dearest first.
SUMMARY_CATEGORIES = ['Base5000', 'Base1000', 'Shell', 'PricedMaterial', 'Base500', 'Base100',
                      'Base50', 'Base10']


def hoard_groups(gems):
    """The groups of identical gems (the same name and value) of `gems`, dictionaries with
    'name', 'category' and 'value' (a single-precision value in a Python float), in the
    summary's order: by category, then by value from high to low, then by name. Each
    group a dictionary of 'name', 'category', 'value', 'count' and 'subtotal' in cents."""
    counts = {}
    for gem in gems:
        key = (gem['category'], gem['name'], gem['value'])
        counts[key] = counts.get(key, 0) + 1
    groups = []
    for category, name, value in sorted(
            counts, key=lambda key: (SUMMARY_CATEGORIES.index(key[0]), -key[2], key[1])):
        count = counts[category, name, value]
        groups.append({'name': name, 'category': category, 'value': value, 'count': count,
                       'subtotal': count * cents(value)})
    return groups


def hoard_categories(groups):
    """Each category that has gems, in the summary's order: 'category', 'count' and
    'subtotal' in cents."""
    sums = []
    for category in SUMMARY_CATEGORIES:
        members = [group for group in groups if group['category'] == category]
        if members:
            sums.append({'category': category,
                         'count': sum(group['count'] for group in members),
                         'subtotal': sum(group['subtotal'] for group in members)})
    return sums


def summary_lines(gems):
    """The lines of the summary (--summary) of the gems, without their line ends."""
    groups = hoard_groups(gems)
    lines = []
    for category in hoard_categories(groups):
        for group in groups:
            if group['category'] == category['category']:
                lines.append(f"{group['count']:>10,} x {picture(group['value'])} gp = "
                             f"{amount_text(group['subtotal'], grouped=True):>17} gp  "
                             f"{group['name']}")
        lines.append(f"{category['count']:>10,} {category['category']:<16}= "
                     f"{amount_text(category['subtotal'], grouped=True):>17} gp")
        lines.append('')
    exact = sum(group['subtotal'] for group in groups)
    lines.append(f"{len(gems):>10,} {'gems':<16}= {amount_text(exact, grouped=True):>17} gp")
    return lines


def parse_time(text):
    hms, hundredths = text.split('.')
    h, m, s = (int(part) for part in hms.split(':'))
    return h, m, s, int(hundredths)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    outcome = run(argv[2:], parse_time(argv[1]))
    if outcome.kind == 'gems':
        sys.stdout.buffer.write(gem_report_bytes(outcome.lines))
    elif outcome.kind == 'usage':
        sys.stdout.write('\n'.join(USAGE_LINES) + '\n  (contact lines)\n')
    else:
        sys.stdout.write(outcome.message + ' in module KESTRIVO at address ????:????\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
