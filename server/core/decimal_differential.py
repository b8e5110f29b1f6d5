#!/usr/bin/env python3
"""Differential test of tavelo::Decimal against Python's decimal module.

Random operations, generated from a seed, go through one decimal_oracle
process; every answer must equal the reference computed here with 20
significant digits, rounding half away from zero (ROUND_HALF_UP) and adjusted
exponents within -60..60. Reference errors come from the decimal module's
traps and map to the oracle's error codes. Parsing and scaling, which the
module does not define the same way, are checked against small rules written
out below.

    decimal_differential.py --oracle build/.../decimal_oracle --cases 5000 [--seed S]

Prints the first mismatches and one summary line; exits 1 on any mismatch.
"""

import argparse
import collections
import decimal
import os
import random
import re
import subprocess
import sys
import threading
import time
from decimal import Decimal

PREC = 20
EMAX = 60
EMIN = -60
MAX_SCALE = 18

CONTEXT = decimal.Context(
    prec=PREC,
    rounding=decimal.ROUND_HALF_UP,
    Emax=EMAX,
    Emin=EMIN,
    clamp=0,
    traps=[
        decimal.InvalidOperation,
        decimal.DivisionByZero,
        decimal.Overflow,
        decimal.Underflow,
        decimal.Subnormal,
    ],
)

# ---------------------------------------------------------------------------
# Reference answers


def canonical(value):
    """Plain notation without trailing fractional zeros; "0" for any zero."""
    if value.is_zero():
        return "0"
    text = format(value, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def arithmetic(function, *operands):
    try:
        return canonical(function(*operands))
    except decimal.DivisionByZero:
        return "ERR division_by_zero"
    except decimal.Overflow:
        return "ERR overflow"
    except decimal.Subnormal:  # Underflow derives from Subnormal
        return "ERR underflow"
    except decimal.InvalidOperation as error:
        # 0/0 raises InvalidOperation listing DivisionUndefined among its
        # conditions; otherwise it is quantize needing more than 20 digits.
        conditions = error.args[0] if error.args and isinstance(error.args[0], list) else []
        if decimal.DivisionUndefined in conditions:
            return "ERR division_by_zero"
        return "ERR too_many_digits"


QUANTUM = [Decimal(1).scaleb(-n) for n in range(MAX_SCALE + 1)]


def reference(op, a, b):
    if op == "add":
        return arithmetic(CONTEXT.add, a, b)
    if op == "sub":
        return arithmetic(CONTEXT.subtract, a, b)
    if op == "mul":
        return arithmetic(CONTEXT.multiply, a, b)
    if op == "div":
        return arithmetic(CONTEXT.divide, a, b)
    if op == "round":
        return arithmetic(CONTEXT.quantize, a, QUANTUM[b])
    if op == "cmp":
        return str(int(a.compare(b)))
    if op == "scaled":
        return reference_scaled(a, b)
    raise ValueError(op)


def exact_parts(value):
    """(negative, coefficient without trailing zeros, exponent) of a non-zero value."""
    sign, digits, exponent = value.as_tuple()
    coefficient = int("".join(map(str, digits)))
    while coefficient % 10 == 0:
        coefficient //= 10
        exponent += 1
    return sign == 1, coefficient, exponent


def reference_scaled(value, scale):
    # The stored integer is exact or refused: never rounded.
    if value.is_zero():
        return "0"
    negative, coefficient, exponent = exact_parts(value)
    if exponent < -scale:
        return "ERR too_many_decimals"
    scaled = coefficient * 10 ** (exponent + scale)
    if negative:
        scaled = -scaled
    if not -(2**63) <= scaled < 2**63:
        return "ERR out_of_range"
    return str(scaled)


ASCII_SPACE = b" \t\n\x0b\x0c\r"
PLAIN = re.compile(rb"(-?)([0-9]+(?:\.[0-9]+)?)")


def reference_parse(raw, allow_minus):
    """The input rule: trimmed, digits, optionally "." and digits; at most 20
    significant digits, where leading zeros and trailing zeros do not count
    (the value must be exact in 20 digits); adjusted exponent within range."""
    match = PLAIN.fullmatch(raw.strip(ASCII_SPACE))
    if not match or (match.group(1) and not allow_minus):
        return "ERR syntax"
    number = match.group(2)
    value = Decimal(number.decode("ascii"))
    if value.is_zero():
        return "0"
    significant = len(number.replace(b".", b"").strip(b"0"))
    if significant > PREC:
        return "ERR too_many_digits"
    if value.adjusted() > EMAX:
        return "ERR overflow"
    if value.adjusted() < EMIN:
        return "ERR underflow"
    return ("-" if match.group(1) else "") + canonical(value)


# ---------------------------------------------------------------------------
# Random operands


def plain(negative, coefficient, exponent):
    """Plain text of ±coefficient × 10^exponent, keeping any trailing zeros."""
    digits = str(coefficient)
    if exponent >= 0:
        body = digits + "0" * exponent
    elif len(digits) > -exponent:
        body = digits[:exponent] + "." + digits[exponent:]
    else:
        body = "0." + "0" * (-exponent - len(digits)) + digits
    return ("-" if negative and coefficient else "") + body


def in_range(coefficient, exponent):
    """Whether ±coefficient × 10^exponent is a valid operand."""
    digits = str(coefficient).rstrip("0") or "0"
    adjusted = exponent + len(str(coefficient)) - 1
    return coefficient == 0 or (len(digits) <= PREC and EMIN <= adjusted <= EMAX)


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)

    def digits(self, count):
        """A random coefficient of exactly `count` digits."""
        r = self.rng
        return r.randrange(10 ** (count - 1), 10**count)

    def count(self):
        # Favour the ends: one digit and the full twenty are where faults hide.
        r = self.rng.random()
        if r < 0.2:
            return PREC
        if r < 0.3:
            return PREC - 1
        if r < 0.4:
            return 1
        return self.rng.randint(1, PREC)

    def at_adjusted(self, coefficient, adjusted):
        return coefficient, adjusted - len(str(coefficient)) + 1

    def magnitude(self):
        """(coefficient, exponent) of a random non-zero value, from a mix of shapes."""
        r = self.rng
        shape = r.random()
        if shape < 0.25:  # business figures: quantities, prices, factors
            kind = r.randrange(3)
            if kind == 0:
                return r.randint(1, 10 ** r.randint(1, 10)), -r.randint(0, 4)
            if kind == 1:
                return r.randint(1, 10 ** r.randint(1, 9)), -r.randint(0, 2)
            return r.randint(1, 10**6), -6
        if shape < 0.5:  # moderate magnitudes, any number of digits
            return self.at_adjusted(self.digits(self.count()), r.randint(-25, 25))
        if shape < 0.65:  # the whole range
            return self.at_adjusted(self.digits(self.count()), r.randint(EMIN, EMAX))
        if shape < 0.75:  # all nines, to provoke carries
            return self.at_adjusted(10 ** self.count() - 1, r.randint(-25, 25))
        if shape < 0.85:  # powers of ten and halves
            return r.choice([1, 5, 25, 125, 5 * 10**19]), r.randint(-40, 40)
        if shape < 0.93:  # next to the ends of the range
            adjusted = r.choice([EMAX, EMAX - 1, EMAX - 20, EMIN, EMIN + 1, EMIN + 19])
            return self.at_adjusted(self.digits(self.count()), adjusted)
        # values ending in 5 or 4999..., 5000...1 near a rounding digit
        count = r.randint(2, PREC)
        tail = r.choice(["5", "49", "51", "4" + "9" * r.randint(1, 5), "5" + "0" * r.randint(1, 5) + "1"])
        count = max(count, len(tail) + 1)
        head = self.digits(count - len(tail))
        return self.at_adjusted(int(str(head) + tail), r.randint(-25, 25))

    def operand(self, allow_zero=True):
        r = self.rng
        if allow_zero and r.random() < 0.03:
            return r.choice(["0", "0.000", "-0", "0.0"])
        coefficient, exponent = self.magnitude()
        # Now and then write trailing zeros that do not change the value.
        padding = r.randint(1, 3) if r.random() < 0.1 else 0
        if len(str(coefficient)) + padding > PREC:
            padding = 0
        return plain(r.random() < 0.35, coefficient * 10**padding, exponent - padding)

    # -- structured cases -------------------------------------------------

    def tie_add(self):
        """A 20-digit value plus or minus an exact half of its last digit."""
        r = self.rng
        coefficient = r.choice([10**PREC - 1, self.digits(PREC)])
        exponent = r.randint(EMIN + 1, EMAX - PREC + 1)
        half = plain(r.random() < 0.5, 5, exponent - 1)
        return plain(r.random() < 0.3, coefficient, exponent), half

    def far_apart(self):
        """Operands whose exponents are far apart, for sticky digits and borrows."""
        r = self.rng
        big_c, big_e = self.at_adjusted(r.choice([1, 10 ** r.randint(1, 20) - 1, self.digits(self.count())]),
                                        r.randint(-10, 40))
        big_adj = big_e + len(str(big_c)) - 1
        small_adj = max(EMIN, big_adj - r.randint(18, 60))
        small_c, small_e = self.at_adjusted(self.digits(self.count()), small_adj)
        pair = [plain(r.random() < 0.5, big_c, big_e), plain(r.random() < 0.5, small_c, small_e)]
        r.shuffle(pair)
        return pair

    def borrow_tie(self):
        """A subtraction whose first dropped digit is 5 only before the
        subtrahend's far lower digits borrow from it: it must round down."""
        r = self.rng
        leading = r.randint(EMIN + PREC, EMAX)
        a = self.at_adjusted(self.digits(self.count()), leading)
        lowest = r.randint(leading - 39, leading - 21)
        span = leading - PREC - lowest  # digits of b below its leading 5
        # A short tail leaves zeros between the 5 and the borrowing digits.
        b = (5 * 10**span + r.randrange(1, 10 ** r.randint(1, span)), lowest)
        negative = r.random() < 0.5
        op = r.choice(["add", "sub"])
        return op, plain(negative, *a), plain(negative != (op == "add"), *b)

    def tie_mul(self):
        """Factors whose exact product has 21 digits and ends in 5: a true tie."""
        r = self.rng
        for _ in range(20):
            a = self.digits(r.randint(2, 19)) // 10 * 10 + 5
            b = self.digits(max(1, 22 - len(str(a)) - r.randint(0, 1))) | 1
            if len(str(a * b)) == 21 and len(str(b)) <= PREC:
                break
        return (plain(r.random() < 0.3, a, r.randint(-20, 10)),
                plain(r.random() < 0.3, b, r.randint(-20, 10)))

    def tie_div(self):
        """A dividend and divisor whose exact quotient has 21 digits ending in 5."""
        r = self.rng
        divisor, suffixes = r.choice([(2, ["5"]), (4, ["25", "75"]), (8, ["125", "375", "625", "875"])])
        suffix = r.choice(suffixes)
        limit = 10**21 // divisor  # keeps the dividend within 21 digits, its last one(s) zero
        quotient = 0
        while len(str(quotient)) != 21:
            quotient = r.randrange(10**20, limit) // 10 ** len(suffix) * 10 ** len(suffix) + int(suffix)
        dividend = quotient * divisor
        e1 = r.randint(-20, 20)
        e2 = r.randint(-20, 20)
        return (plain(r.random() < 0.3, dividend, e1 - 1),
                plain(r.random() < 0.3, divisor, e2))

    def repeating_div(self):
        r = self.rng
        a = r.choice([1, 2, 10, 100, 125000, 7, 22, 1000000, self.digits(self.count())])
        b = r.choice([3, 6, 7, 9, 11, 12, 13, 17, 81, 83333, 999999, 10**PREC - 1, self.digits(self.count())])
        return (plain(r.random() < 0.3, a, r.randint(-8, 8)), plain(r.random() < 0.3, b, r.randint(-8, 8)))

    def tie_round(self):
        """A value whose digit just after the kept decimals is an exact 5."""
        r = self.rng
        decimals = r.randint(0, MAX_SCALE)
        kept = r.choice([0, 9, 99, 999999, r.randrange(10 ** r.randint(1, PREC - decimals - 1))])
        coefficient = kept * 10 + 5
        if len(str(coefficient)) > PREC:
            coefficient = 5
        return plain(r.random() < 0.5, coefficient, -(decimals + 1)), decimals

    def equal_forms(self):
        """The same value written two ways, or two neighbouring values."""
        r = self.rng
        coefficient, exponent = self.magnitude()
        negative = r.random() < 0.4
        a = plain(negative, coefficient, exponent)
        if r.random() < 0.5 and len(str(coefficient)) < PREC:
            b = plain(negative, coefficient * 10, exponent - 1)
        else:
            neighbours = [c for c in (coefficient - 1, coefficient + 1) if in_range(c, exponent)]
            b = plain(negative, r.choice(neighbours), exponent)
        return (a, b) if r.random() < 0.5 else (b, a)

    def scaled_case(self):
        r = self.rng
        scale = r.randint(0, MAX_SCALE)
        if r.random() < 0.3:
            edge = r.choice([2**63 - 1, 2**63, 2**63 + 1, 10**18, 10**19 - 1])
            return plain(r.random() < 0.5, edge, -scale + r.randint(-1, 1)), scale
        coefficient = r.randint(1, 10 ** r.randint(1, 20))
        return plain(r.random() < 0.4, coefficient, -r.randint(0, 20) + r.randint(0, 3)), scale

    def parse_text(self):
        r = self.rng
        if r.random() < 0.3:
            length = r.randint(0, 8)
            return "".join(r.choice("0123456789.-+e, \t\x0b\x0c\r,xE") for _ in range(length)).encode()
        if r.random() < 0.15:
            # Many leading zeros, trailing zeros or digits around the 20-digit limit.
            head = "0" * r.randint(0, 70)
            body = str(self.digits(r.randint(PREC - 2, PREC + 2)))
            point = r.randint(0, len(body))
            text = head + body[:point] + ("." + body[point:] if point < len(body) else "")
            if r.random() < 0.5:
                text += ("" if "." in text else ".") + "0" * r.randint(1, 70)
            return text.encode()
        if r.random() < 0.1:
            # Next to the ends of the range.
            adjusted = r.choice([EMAX - 1, EMAX, EMAX + 1, EMAX + 2, EMIN + 1, EMIN, EMIN - 1, EMIN - 2])
            coefficient, exponent = self.at_adjusted(self.digits(self.count()), adjusted)
            return plain(r.random() < 0.3, coefficient, exponent).encode()
        text = self.operand()
        mutation = r.randrange(12)
        if mutation == 0:
            text = r.choice([" ", "\t", "\r", "\x0b\x0c", "  "]) + text + r.choice(["", " ", "\t\r"])
        elif mutation == 1 and len(text) > 1:
            i = r.randrange(1, len(text))
            text = text[:i] + r.choice([" ", ",", "e", "-", "+", "..", "\xa0"]) + text[i:]
        elif mutation == 2:
            text = r.choice(["+", "-", "--", ".", "- "]) + text
        elif mutation == 3:
            text += r.choice([".", "e5", "E-2", "-", "%"])
        elif mutation == 4:
            text = text.replace(".", ",")
        return text.encode("utf-8")

    # -- the mix ----------------------------------------------------------

    def case(self):
        """One operation: (input line as bytes, expected answer)."""
        r = self.rng
        pick = r.random()
        if pick < 0.08:
            raw = self.parse_text()
            op = "wire" if r.random() < 0.5 else "parse"
            return b"%s %s" % (op.encode(), raw), reference_parse(raw, op == "parse")
        if pick < 0.13:
            a, n = self.scaled_case()
            return self.line("scaled", a, n)
        if pick < 0.20:
            a, b = self.equal_forms() if r.random() < 0.5 else (self.operand(), self.operand())
            return self.line("cmp", a, b)
        if pick < 0.32:
            a, n = self.tie_round() if r.random() < 0.4 else (self.operand(), r.randint(0, MAX_SCALE))
            return self.line("round", a, n)
        op = r.choice(["add", "sub", "mul", "div"])
        special = r.random() < 0.35
        if op in ("add", "sub") and special:
            kind = r.random()
            if kind < 0.2:
                op, a, b = self.borrow_tie()
            else:
                a, b = self.tie_add() if kind < 0.6 else self.far_apart()
        elif op == "mul" and special:
            a, b = self.tie_mul()
        elif op == "div" and special:
            a, b = self.tie_div() if r.random() < 0.5 else self.repeating_div()
        else:
            a, b = self.operand(), self.operand()
        return self.line(op, a, b)

    @staticmethod
    def line(op, a, b):
        text = "%s %s %s" % (op, a, b)
        for operand in (a, b) if op not in ("round", "scaled") else (a,):
            if reference_parse(operand.encode("ascii"), True).startswith("ERR"):
                raise AssertionError("generated an invalid operand: " + text)
        operand_b = b if op in ("round", "scaled") else Decimal(b)
        return text.encode("ascii"), reference(op, Decimal(a), operand_b)


# ---------------------------------------------------------------------------
# Running


def run(oracle, cases, seed, show):
    generator = Generator(seed)
    pending = collections.deque()
    process = subprocess.Popen([oracle], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def feed():
        try:
            chunk = []
            for _ in range(cases):
                line, expected = generator.case()
                pending.append((line, expected))
                chunk.append(line)
                if len(chunk) == 2000:
                    process.stdin.write(b"\n".join(chunk) + b"\n")
                    chunk.clear()
            if chunk:
                process.stdin.write(b"\n".join(chunk) + b"\n")
        except BrokenPipeError:
            pass
        finally:
            try:
                process.stdin.close()
            except BrokenPipeError:
                pass

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    answered = 0
    mismatches = 0
    for raw in process.stdout:
        line, expected = pending.popleft()
        got = raw.rstrip(b"\n").decode("utf-8", "replace")
        answered += 1
        if got != expected:
            mismatches += 1
            if mismatches <= show:
                print("mismatch: %r\n  expected %s\n  got      %s" % (line.decode("utf-8", "replace"), expected, got))
    writer.join()
    status = process.wait()
    return answered, mismatches, status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--oracle", required=True, help="path of the decimal_oracle executable")
    parser.add_argument("--cases", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=None, help="replay a run; random when absent")
    parser.add_argument("--show", type=int, default=10, help="mismatches to print")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else int.from_bytes(os.urandom(4), "big")

    started = time.monotonic()
    answered, mismatches, status = run(args.oracle, args.cases, seed, args.show)
    elapsed = time.monotonic() - started
    missing = args.cases - answered
    if missing:
        print("oracle answered %d of %d cases (exit status %d)" % (answered, args.cases, status))
    print("decimal differential: %d cases, %d mismatches, seed %d (%.1f s)" % (args.cases, mismatches, seed, elapsed))
    sys.exit(1 if mismatches or missing or status else 0)


if __name__ == "__main__":
    main()
