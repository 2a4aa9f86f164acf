#!/usr/bin/env python3
"""An independent model of the calculator's engines and display formats.

  calc_reference.py cases DIR      writes DIR/exprs.txt and DIR/values.txt
  calc_reference.py check DIR      compares DIR/results.txt with the model

exprs.txt holds one expression per line: its infix text, a tab, the same
expression written with blanks for the RPN engine (or "-" where the two
grammars differ). values.txt holds one 80-bit value per line (20 hex
digits, the sign and exponent first) and a custom base. The test program
writes results.txt: per expression its infix and its RPN result, per value
its eight display texts. The model computes with exact fractions for the
four basic operations (a running error bound for the extended arithmetic),
40-digit decimals for the roots, exponentials and logarithms, the math
module for the trigonometric and hyperbolic functions, and Python's
integers with 64-bit two's complement for the integer operators.
"""

import decimal
import math
import random
import sys
from fractions import Fraction

EPS = 2.0 ** -64
MASK = (1 << 64) - 1
INDEFINITE = -(1 << 63)


def wrap64(v):
    v &= MASK
    return v - (1 << 64) if v >> 63 else v


# ----------------------------------------------------------------- nodes

class Node:
    # Level of the operator that joins the node (5 for what needs no
    # parentheses), and whether the value is an integer the integer
    # operators may take without rounding.
    level = 5

    def infix(self):
        raise NotImplementedError

    def rpn(self):
        raise NotImplementedError


class Lit(Node):
    def __init__(self, text, rpn, value, digits):
        self.text, self.rpntext, self.value, self.digits = text, rpn, Fraction(value), digits

    def infix(self):
        return self.text

    def rpn(self):
        return self.rpntext


class Neg(Node):
    def __init__(self, x):
        self.x = x

    def infix(self):
        inner = self.x.infix()
        return "-" + (inner if isinstance(self.x, Lit) else "(" + inner + ")")

    def rpn(self):
        return "-( " + self.x.rpn() + " )"


class Paren(Node):
    def __init__(self, x):
        self.x = x

    def infix(self):
        return "(" + self.x.infix() + ")"

    def rpn(self):
        return "( " + self.x.rpn() + " )"


LEVEL = {
    "<": 1, ">": 1, "=": 1, "<>": 1, "<=": 1, ">=": 1,
    "+": 2, "-": 2, "OR": 2, "XOR": 2, "|": 2, "\\": 2,
    "*": 3, "/": 3, "%": 3, "&": 3, "<<": 3, ">>": 3, "AND": 3, "SHL": 3, "SHR": 3, "SAR": 3,
    "MUL": 3, "DIV": 3, "MOD": 3,
    "^": 4,
}
WORDS = {"OR", "XOR", "AND", "SHL", "SHR", "SAR", "MUL", "DIV", "MOD"}


class Bin(Node):
    def __init__(self, op, l, r):
        self.op, self.l, self.r = op, l, r
        self.level = LEVEL[op]

    def infix(self):
        l, r = self.l.infix(), self.r.infix()
        if self.l.level < self.level:
            l = "(" + l + ")"
        # A negative right operand stays bare only after an operator
        # character that cannot end another one.
        if self.r.level <= self.level or (isinstance(self.r, Neg) and self.op not in "+-*/^"):
            r = "(" + r + ")"
        return l + self.op + r

    def rpn(self):
        return "( " + self.l.rpn() + " " + self.op + " " + self.r.rpn() + " )"


class Not(Node):
    def __init__(self, x):
        self.x = x

    def infix(self):
        inner = self.x.infix()
        return "NOT" + (inner if isinstance(self.x, Lit) else "(" + inner + ")")

    def rpn(self):
        return "NOT ( " + self.x.rpn() + " )"


class Fn(Node):
    def __init__(self, name, *args):
        self.name, self.args = name, args

    def infix(self):
        return self.name + "(" + ",".join(a.infix() for a in self.args) + ")"

    def rpn(self):
        if len(self.args) == 1:
            return self.name + " ( " + self.args[0].rpn() + " )"
        return self.name + " ( ( " + self.args[0].rpn() + " ) , ( " + self.args[1].rpn() + " ) )"


# ----------------------------------------------------------- evaluation

decimal.getcontext().prec = 40
D = decimal.Decimal


def dec(f):
    return D(f.numerator) / D(f.denominator)


PI = None


def dec_pi():
    """Pi to 90 digits (Machin's formula), made once."""
    global PI
    if PI is not None:
        return PI
    with decimal.localcontext() as c:
        c.prec = 90
        limit = D(10) ** -95

        def arctan_inv(n):
            x, n2, total, k, sign = D(1) / n, n * n, D(0), 1, 1
            term = x
            while term > limit:
                total += sign * term / k
                x /= n2
                term = x
                k += 2
                sign = -sign
            return total
        PI = +(4 * (4 * arctan_inv(5) - arctan_inv(239)))
        return PI


def dec_sin_cos(x):
    """(sin x, cos x) of a Decimal, by the Taylor series after reducing x
    by whole turns."""
    with decimal.localcontext() as c:
        c.prec = 80
        pi = dec_pi()
        x = x - (x / (2 * pi)).to_integral_value() * 2 * pi
        s, cs, term, k = D(0), D(0), D(1), 0
        while True:
            if k % 4 == 0:
                cs += term
            elif k % 4 == 1:
                s += term
            elif k % 4 == 2:
                cs -= term
            else:
                s -= term
            k += 1
            term = term * x / k
            if abs(term) < D(10) ** -70:
                break
        return +s, +cs


def dec_atan(x):
    with decimal.localcontext() as c:
        c.prec = 60
        if abs(x) > 1:
            r = dec_pi() / 2 - dec_atan(1 / abs(x))
            return r if x > 0 else -r
        for _ in range(3):  # atan x = 2 atan(x / (1 + sqrt(1 + x^2)))
            x = x / (1 + (1 + x * x).sqrt())
        total, term, k, x2 = D(0), x, 1, x * x
        while abs(term) > D(10) ** -60:
            total += term / k if k % 4 == 1 else -term / k
            term *= x2
            k += 2
        return 8 * total


class Skip(Exception):
    """A case whose outcome depends on the rounding of the extended value."""


def fl(x):
    try:
        return abs(float(x))
    except OverflowError:
        return math.inf


def exact64(v):
    """True when the extended format holds v exactly."""
    n, d = abs(v.numerator), v.denominator
    if n == 0:
        return True
    if d & (d - 1):
        return False
    return (n >> ((n & -n).bit_length() - 1)).bit_length() <= 64


def rounded(v, e):
    """The error bound after one more rounding of the extended arithmetic:
    none when the operands were exact and the result fits."""
    if e == 0 and exact64(v):
        return 0.0
    return e + EPS * (fl(v) + e)


def r64(v, e):
    """An operand of an integer operator: an exact integer, or the
    indefinite value outside 64 bits."""
    if e != 0 or v.denominator != 1:
        raise Skip()
    v = int(v)
    return v if -(1 << 63) <= v < (1 << 63) else INDEFINITE


class Model:
    """Evaluates a tree in one engine's order: the infix engine evaluates a
    divisor before its dividend and, once a step failed, every later step
    it still enters overwrites the message with 0; the RPN engine folds
    left to right and keeps its first failure. Values are exact fractions
    with an absolute bound of the extended arithmetic's error."""

    DEAD = (Fraction(0), 0.0)

    def __init__(self, rpn_order=False):
        self.rpn_order = rpn_order
        self.failed = False
        self.code = 0

    def fail(self, code):
        if not self.failed or not self.rpn_order:
            self.code = code
        self.failed = True
        return self.DEAD

    def ev(self, n):
        """(value, error bound); value a Fraction."""
        if self.failed:
            if self.rpn_order:
                return self.DEAD
            self.code = 0
            return self.DEAD
        if isinstance(n, Lit):
            if n.value.denominator == 1 and "." not in n.text and exact64(n.value):
                return n.value, 0.0
            return n.value, (3 * n.digits + 3) * EPS * fl(n.value)
        if isinstance(n, Paren):
            return self.ev(n.x)
        if isinstance(n, Neg):
            v, e = self.ev(n.x)
            return (-v, e) if not self.failed else self.DEAD
        if isinstance(n, Not):
            v, e = self.ev(n.x)
            return (Fraction(~r64(v, e)), 0.0) if not self.failed else self.DEAD
        if isinstance(n, Fn):
            return self.function(n)
        op = n.op
        if op == "/" and not self.rpn_order:
            b, eb = self.ev(n.r)
            a, ea = self.ev(n.l)
        else:
            a, ea = self.ev(n.l)
            b, eb = self.ev(n.r)
        if self.failed:
            return self.DEAD
        if op == "/":
            if b == 0:
                if eb:
                    raise Skip()
                return self.fail(1)
            q = a / b
            if fl(b) <= eb:
                raise Skip()
            return q, rounded(q, (ea + fl(q) * eb) / (fl(b) - eb))
        if op in ("+", "-"):
            v = a + b if op == "+" else a - b
            return v, rounded(v, ea + eb)
        if op == "*":
            v = a * b
            return v, rounded(v, fl(a) * eb + fl(b) * ea + ea * eb)
        if op == "^":
            if a == 0:
                return self.fail(6) if b == 0 else (Fraction(0), 0.0)
            if b == 0:
                return Fraction(1), 0.0
            if a < 0:
                return self.fail(3)
            v = float(a) ** float(b)
            return Fraction(v), abs(v) * 1e-15
        if op in ("<", ">", "=", "<>", "<=", ">="):
            if ea or eb:
                raise Skip()
            r = {"<": a < b, ">": a > b, "=": a == b, "<>": a != b, "<=": a <= b, ">=": a >= b}[op]
            return Fraction(1 if r else 0), 0.0
        x, y = r64(a, ea), r64(b, eb)
        if op in ("AND", "&"):
            return Fraction(x & y), 0.0
        if op in ("OR", "|"):
            return Fraction(x | y), 0.0
        if op in ("XOR", "\\"):
            return Fraction(x ^ y), 0.0
        if op in ("SHL", "<<"):
            return Fraction(0 if y < 0 or y > 63 else wrap64(x << y)), 0.0
        if op in ("SHR", ">>"):
            return Fraction(0 if y < 0 or y > 63 else (x & MASK) >> y), 0.0
        if op == "SAR":
            return Fraction(x >> (63 if y < 0 or y > 63 else y)), 0.0
        if op == "MUL":
            return Fraction(x * y), 0.0
        if op in ("DIV", "MOD", "%"):
            if y == 0:
                return self.fail(1)
            q = abs(x) // abs(y) * (1 if (x < 0) == (y < 0) else -1)
            return Fraction(q if op == "DIV" else x - q * y), 0.0
        raise AssertionError(op)

    def function(self, n):
        name = n.name
        args = [self.ev(a) for a in n.args]
        if self.failed:
            return self.DEAD
        a, ea = args[0]
        b, eb = args[1] if len(args) > 1 else (Fraction(0), 0.0)
        if name in ("MIN", "MAX"):
            if a == b:
                return (a, max(ea, eb))
            if abs(a - b) <= Fraction(ea + eb):
                raise Skip()
            return (a, ea) if (a < b) == (name == "MIN") else (b, eb)
        if name == "GCD":
            x, y = r64(a, ea), r64(b, eb)
            if y == 0:
                return self.fail(0)
            return Fraction(math.gcd(x, y)), 0.0
        if name == "FACT":
            return Fraction(math.factorial(int(a))), 0.0
        if name in ("SQRT", "LN", "EXP", "LOG", "ROOT"):
            if name == "SQRT":
                if a < 0:
                    return self.fail(3)
                v = dec(a).sqrt()
                slope = 1 / (2 * math.sqrt(float(a))) if a > 0 else math.inf
            elif name == "LN":
                if a <= 0:
                    return self.fail(3)
                v = dec(a).ln()
                slope = 1 / fl(a)
            elif name == "EXP":
                v = dec(a).exp()
                slope = fl(Fraction(v))
            elif name == "LOG":
                if b <= 0:
                    return self.fail(3)
                v = D(0) if b == 1 else dec(b).ln() / dec(a).ln()
                slope = 1 / (fl(b) * math.log(float(a)))
            else:
                v = (dec(a).ln() / dec(b)).exp()
                slope = fl(Fraction(v)) / (fl(a) * float(b))
            f = Fraction(v)
            return f, fl(f) * 64 * EPS + 2 * ea * slope
        x = dec(a)
        if name in ("SIN", "COS"):
            v = dec_sin_cos(x)[0 if name == "SIN" else 1]
            slope = 1.0
        elif name == "ARCTAN":
            v, slope = dec_atan(x), 1.0
        else:
            ex, enx = x.exp(), (-x).exp()
            v = {"SINH": (ex - enx) / 2, "COSH": (ex + enx) / 2, "TANH": (ex - enx) / (ex + enx)}[name]
            slope = float((ex + enx) / 2) if name != "TANH" else 1.0
        f = Fraction(v)
        return f, 1e-15 * max(1.0, fl(f)) + 2 * ea * slope


# ------------------------------------------------------------ generation

def literal(rng, integer=False, small=False):
    """A number in one of the notations, and its value."""
    top = 1000 if small else 100000
    n = rng.randrange(0, top)
    forms = ["dec", "hex", "hexh", "hex0x", "bin", "oct", "octq", "size"]
    if not integer:
        forms += ["frac", "frac", "exp"]
    form = rng.choice(forms)
    if form == "dec":
        return Lit(str(n), str(n), n, len(str(n)))
    if form == "frac":
        f = rng.randrange(1, 1000)
        text = "%d.%03d" % (n % 1000, f)
        return Lit(text, text, Fraction(text), len(text))
    if form == "exp":
        m, e = rng.randrange(1, 100), rng.randrange(0, 16)
        text = "%d.%dE%d" % (m // 10, m % 10, e)
        return Lit(text, text, Fraction(m, 10) * 10 ** e, 6)
    digits = "%X" % n
    if digits[-1] in "BE":
        digits += "1"
        n = n * 16 + 1
    if form == "hex":
        return Lit("$" + digits, "$" + digits, n, 0)
    if form == "hexh":
        return Lit("0" + digits + "H", "0" + digits + "h", n, 0)
    if form == "hex0x":
        return Lit("0X" + digits, "0x" + digits, n, 0)
    if form == "bin":
        b = bin(n)[2:]
        underscored = "_".join(b[i:i + 4] for i in range(0, len(b), 4)) if len(b) > 4 else b
        return Lit(underscored + "B", b + "b", n, 0)
    if form in ("oct", "octq"):
        o = oct(n)[2:]
        return Lit(o + ("O" if form == "oct" else "Q"), o + ("o" if form == "oct" else "q"), n, 0)
    k = rng.randrange(0, 3)
    m = rng.randrange(1, 64)
    return Lit(str(m) + "KMG"[k], str(m) + "kmg"[k], m * 1024 ** (k + 1), 0)


def arith(rng, depth, functions=True):
    if depth <= 0 or rng.random() < 0.25:
        lit = literal(rng)
        return Neg(lit) if rng.random() < 0.1 else lit
    roll = rng.random()
    if roll < 0.08:
        return Paren(arith(rng, depth - 1, functions))
    if roll < 0.16:
        return Neg(arith(rng, depth - 1, functions))
    if roll < 0.24 and functions:
        # The first comma after the name splits, so the first argument has
        # no comma of its own.
        return Fn(rng.choice(["MIN", "MAX"]), arith(rng, depth - 1, False), arith(rng, depth - 1))
    return Bin(rng.choice("+-*/"), arith(rng, depth - 1, functions), arith(rng, depth - 1, functions))


def integer(rng, depth):
    if depth <= 0 or rng.random() < 0.3:
        return literal(rng, integer=True)
    roll = rng.random()
    if roll < 0.1:
        return Not(integer(rng, depth - 1))
    if roll < 0.2:
        return Bin(rng.choice(["SHL", "SHR", "SAR", "<<", ">>"]), integer(rng, depth - 1),
                   Lit(str(rng.randrange(0, 70)), None, 0, 0).fix())
    if roll < 0.3:
        return Bin(rng.choice(["DIV", "MOD", "%"]), integer(rng, depth - 1), literal(rng, integer=True, small=True))
    if roll < 0.4:
        return Bin("MUL", literal(rng, integer=True, small=True), literal(rng, integer=True, small=True))
    if roll < 0.5:
        return Fn("GCD", literal(rng, integer=True), literal(rng, integer=True))
    if roll < 0.6:
        return Bin(rng.choice(["<", ">", "=", "<>", "<=", ">="]), integer(rng, depth - 1), integer(rng, depth - 1))
    return Bin(rng.choice(["AND", "OR", "XOR", "&", "|", "\\", "+", "-"]), integer(rng, depth - 1),
               integer(rng, depth - 1))


def _fix(self):
    self.rpntext = self.text
    self.value = Fraction(int(self.text))
    return self


Lit.fix = _fix


def transcendental(rng):
    name = rng.choice(["SQRT", "LN", "EXP", "LOG", "ROOT", "SIN", "COS", "ARCTAN", "SINH", "COSH", "TANH",
                       "POW", "FACT"])
    small = Lit(str(rng.randrange(1, 30)), None, 0, 0).fix()
    if name in ("EXP", "SINH", "COSH", "TANH"):
        arg = Bin("/", Lit(str(rng.randrange(0, 300)), None, 0, 0).fix(), small)
        return Fn(name, Neg(arg) if rng.random() < 0.3 else arg)
    if name == "FACT":
        return Fn(name, Lit(str(rng.randrange(0, 21)), None, 0, 0).fix())
    if name == "LOG":
        return Fn(name, Lit(str(rng.randrange(2, 17)), None, 0, 0).fix(), arith(rng, 1))
    if name == "ROOT":
        return Fn(name, Bin("+", literal(rng), Lit("1", "1", 1, 0)), Lit(str(rng.randrange(1, 6)), None, 0, 0).fix())
    if name == "POW":
        return Bin("^", Lit(str(rng.randrange(1, 20)), None, 0, 0).fix(),
                   Bin("/", Lit(str(rng.randrange(0, 20)), None, 0, 0).fix(), small))
    return Fn(name, arith(rng, 1))


def failing(rng):
    """An expression with one failing step somewhere in it."""
    bad = rng.choice([
        lambda: Bin("/", arith(rng, 1), Lit("0", "0", 0, 0)),
        lambda: Fn("LN", Neg(literal(rng, integer=True))),
        lambda: Fn("SQRT", Neg(Lit(str(rng.randrange(1, 99)), None, 0, 0).fix())),
        lambda: Bin("MOD", literal(rng, integer=True), Lit("0", "0", 0, 0)),
        lambda: Bin("^", Lit("0", "0", 0, 0), Lit("0", "0", 0, 0)),
    ])()
    other = arith(rng, 1)
    shape = rng.randrange(3)
    if shape == 0:
        return bad
    if shape == 1:
        return Bin(rng.choice("+*"), bad, other)
    return Bin(rng.choice("+*"), other, bad)


def cases(rng):
    out = []
    make = [lambda: ("r", arith(rng, 4)), lambda: ("i", integer(rng, 3)), lambda: ("t", transcendental(rng)),
            lambda: ("f", failing(rng))]
    for i in range(3000):
        while True:
            case = make[i % 4]()
            # The infix engine takes a short string.
            if len(case[1].infix()) <= 240:
                break
        out.append(case)
    return out


def shared(tree):
    """True when the RPN engine reads the blank-separated form alike: every
    node is written out whole, so only fractions with a size letter (no
    RPN number) would differ, and the generator makes none."""
    return True


# ---------------------------------------------------------------- values

def ext_bits(rng):
    """20 hex digits of an extended value, and the value (None for a
    NaN, a float infinity otherwise)."""
    roll = rng.random()
    sign = rng.randrange(2)
    if roll < 0.03:
        return "%04X%016X" % (sign << 15 | 0x7FFF, 1 << 63), (-math.inf if sign else math.inf)
    if roll < 0.05:
        return "%04X%016X" % (0x7FFF, 3 << 62), None
    if roll < 0.1:
        n = rng.randrange(0, 1 << 63) if rng.random() < 0.5 else rng.randrange(0, 10000)
        if n == 0:
            return "%04X%016X" % (0, 0), Fraction(0)
        e = n.bit_length() - 1
        return "%04X%016X" % (sign << 15 | (16383 + e), n << (63 - e)), Fraction(-n if sign else n)
    exp = rng.randrange(16383 - 100, 16383 + 130)
    mant = rng.randrange(1 << 63, 1 << 64)
    value = Fraction(mant) * Fraction(2) ** (exp - 16383 - 63)
    return "%04X%016X" % (sign << 15 | exp, mant), (-value if sign else value)


def round_sig(x, sig):
    """x (a Fraction, not 0) to sig significant decimal digits, half to
    even: the digits as an integer and the decimal exponent of the first."""
    ax = abs(x)
    e = len(str(ax.numerator // ax.denominator)) - 1 if ax >= 1 else -len(str(ax.denominator // ax.numerator)) - (
        0 if Fraction(1, 10 ** len(str(ax.denominator // ax.numerator))) <= ax else 1) + 0
    # Correct the estimate.
    while Fraction(10) ** e > ax:
        e -= 1
    while Fraction(10) ** (e + 1) <= ax:
        e += 1
    scaled = ax / Fraction(10) ** (e - sig + 1)
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r > scaled.denominator or (2 * r == scaled.denominator and q % 2):
        q += 1
    if q >= 10 ** sig:
        q //= 10
        e += 1
    return q, e


def fixed(x, decimals):
    """|x| rounded half to even at Decimals places, as text."""
    scaled = abs(x) * 10 ** decimals
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r > scaled.denominator or (2 * r == scaled.denominator and q % 2):
        q += 1
    s = str(q).rjust(decimals + 1, "0")
    return s[:-decimals] + "." + s[-decimals:] if decimals else s


def trim(s):
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return s


def fmt_decimal(x):
    if x is None:
        return "NAN"
    if isinstance(x, float):
        return "-INF" if x < 0 else "INF"
    if x == 0:
        return "0"
    sign = "-" if x < 0 else ""
    q, e = round_sig(x, 18)
    if abs(x) >= Fraction(10) ** 36:
        d = str(q)
        return sign + d[0] + "." + d[1:] + "0E" + ("+" if e >= 0 else "-") + "%04d" % abs(e)
    decimals = min(18, 17 - e)
    if decimals < 0:
        return sign + str(q) + "0" * (e - 17)
    return sign + trim(fixed(x, decimals))


def fmt_scientific(x):
    if x is None or isinstance(x, float):
        return fmt_decimal(x)
    if x == 0:
        return "0.000000000000000E+0000"
    q, e = round_sig(x, 16)
    d = str(q)
    return ("-" if x < 0 else "") + d[0] + "." + d[1:] + "E" + ("+" if e >= 0 else "-") + "%04d" % abs(e)


ROMAN = [(1000, "M"), (900, "CM"), (500, "D"), (400, "CD"), (100, "C"), (90, "XC"), (50, "L"), (40, "XL"),
         (10, "X"), (9, "IX"), (5, "V"), (4, "IV"), (1, "I")]
DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def trunc(x):
    return -((-x.numerator) // x.denominator) if x < 0 else x.numerator // x.denominator


def formats(x, base):
    """The eight texts, None where the model does not decide."""
    out = [fmt_decimal(x)]
    finite = isinstance(x, Fraction)
    in_comp = finite and abs(x) <= (1 << 63) - 1
    for bits, name in ((4, "hex"), (1, "bin"), (3, "oct")):
        if not in_comp:
            out.append("?780")
            continue
        v = trunc(x) & MASK
        out.append({"hex": "%X" % v, "bin": bin(v)[2:], "oct": "%o" % v}[name])
    out.append(fmt_scientific(x))
    out.append(None)  # the time: its divisions are the extended ones
    n = trunc(x) if finite else 0
    if finite and 1 <= n <= 9999:
        r = "M" * (n // 1000)
        n %= 1000
        for v, s in ROMAN[1:]:
            while n >= v:
                r += s
                n -= v
        out.append(r)
    else:
        out.append("?780")
    if not in_comp:
        out.append("?780")
    elif abs(x) >= 1 << 40:
        out.append(None)  # beyond it the real divisions may round up
    else:
        n = abs(trunc(x))
        d = ""
        while True:
            d = DIGITS[n % base] + d
            n //= base
            if n == 0:
                break
        out.append(("-" if x < 0 else "") + d)
    return out


# ------------------------------------------------------------------ main

def build(seed=7011):
    rng = random.Random(seed)
    exprs = cases(rng)
    values = []
    for _ in range(1500):
        bits, value = ext_bits(rng)
        values.append((bits, value, rng.randrange(2, 63)))
    return exprs, values


def main():
    mode, directory = sys.argv[1], sys.argv[2]
    exprs, values = build()
    if mode == "cases":
        with open(directory + "/exprs.txt", "w") as f:
            for kind, tree in exprs:
                text = tree.infix()
                assert len(text) <= 255, text
                f.write(text + "\t" + (tree.rpn() if shared(tree) else "-") + "\n")
        with open(directory + "/values.txt", "w") as f:
            for bits, _, base in values:
                f.write("%s %d\n" % (bits, base))
        return 0
    with open(directory + "/results.txt") as f:
        lines = f.read().split("\n")
    faults = []
    skipped = 0
    for i, (kind, tree) in enumerate(exprs):
        infix, rpn = lines[i].split("\t")
        text = tree.infix()
        for engine, got, order in (("", infix, False), ("RPN ", rpn, True)):
            if got == "-":
                continue
            model = Model(rpn_order=order)
            try:
                value, err = model.ev(tree)
            except Skip:
                skipped += 1
                continue
            shown = engine + (tree.rpn() if order else text)
            if model.failed:
                if got != "F%d" % model.code:
                    faults.append("%s: %s, expected F%d" % (shown, got, model.code))
                continue
            if not got.startswith("V"):
                faults.append("%s: %s, expected %r" % (shown, got, float(value)))
                continue
            _, m, e = got.split()
            v = Fraction(int(m)) * Fraction(2) ** int(e)
            if kind == "i" and err == 0:
                if v != value:
                    faults.append("%s: %s, expected %s" % (shown, v, value))
            elif err != math.inf and abs(v - value) > Fraction(2 * err) + Fraction(1, 10 ** 300):
                faults.append("%s: %r, expected %r (bound %g)" % (shown, float(v), float(value), err))
    for j, (bits, value, base) in enumerate(values):
        got = lines[len(exprs) + j].split("\t")
        for k, want in enumerate(formats(value, base)):
            if want is not None and got[k] != want:
                faults.append("value %s kind %d: %s, expected %s" % (bits, k, got[k], want))
    for fault in faults[:40]:
        print(fault)
    print("%d faults in %d expressions (%d left to the rounding) and %d values" %
          (len(faults), len(exprs), skipped, len(values)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
