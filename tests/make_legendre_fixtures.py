#!/usr/bin/python3
"""Writes the reference tables used by the Legendre, basis and quadrature tests.

Run once from the repository root (needs python3-mpmath and python3-scipy):
    tests/make_legendre_fixtures.py
The C++ tests only read the text files it writes into tests/data/.
"""
import os
from fractions import Fraction
from math import factorial

import mpmath as mp
from scipy.special import roots_legendre

mp.mp.dps = 60
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")

# Polar angles as the doubles the tests pass in; the last one is evaluated at
# pi itself, which is what a double cos(theta) = -1 gives.
THETAS = [0.0, 1e-3, 0.3, 1.0, 1.5707963267948966, 2.2, 3.1, 3.141592653589793]
DEGREES = [0, 1, 2, 3, 5, 12, 33, 70]
BASIS_DEGREES = [1, 2, 5, 20, 70]
BASIS_POINTS = [(0.3, 0.7), (1.5707963267948966, 4.0), (3.1, 5.9)]
NORM_CASES = [(l, m) for l in (0, 1, 10, 40, 85, 86, 100, 120) for m in sorted({0, 1, l // 2, l - 1, l}) if 0 <= m <= l]
GAUSS_SIZES = [1, 2, 3, 4, 5, 7, 10, 16, 31, 60]


def norm(l, m):
    m = abs(m)
    return mp.sqrt((1 if m == 0 else 2) * (2 * l + 1) * mp.factorial(l - m) / mp.factorial(l + m))


def legendre_poly_derivative(l, m):
    """Exact coefficients (highest power first) of d^m/dx^m P_l(x)."""
    coeffs = {}
    for k in range(l // 2 + 1):
        coeffs[l - 2 * k] = Fraction((-1) ** k * factorial(2 * l - 2 * k),
                                     2 ** l * factorial(k) * factorial(l - k) * factorial(l - 2 * k))
    for _ in range(m):
        coeffs = {p - 1: c * p for p, c in coeffs.items() if p > 0}
    top = max(coeffs) if coeffs else 0
    return [mp.mpf(coeffs.get(p, 0).numerator) / coeffs.get(p, 1).denominator if p in coeffs else mp.mpf(0)
            for p in range(top, -1, -1)]


def pbar_function(l, m):
    """theta -> N_lm P_l^m(cos theta) = N (-1)^m sin^m(theta) P_l^(m)(cos theta).

    Written in theta it is analytic everywhere, poles included, so it can be
    differentiated numerically right at theta = 0 and pi."""
    n = norm(l, m)
    q = legendre_poly_derivative(l, m)

    def f(t):
        return n * (-1) ** m * mp.sin(t) ** m * mp.polyval(q, mp.cos(t))
    return f


def derivatives(l, m, theta):
    """(P, -dP/dtheta, +d2P/dtheta2) of the normalised function at theta."""
    f = pbar_function(l, m)
    t = mp.pi if theta == 3.141592653589793 else mp.mpf(theta)
    p = f(t)
    if 0 < theta < 3.141592653589793:
        # Independent check of the closed form against mpmath's own function.
        # (mpmath gives up on values that cancel to nearly zero; skip those.)
        try:
            ref = norm(l, m) * mp.legenp(l, m, mp.cos(t))
        except ValueError:
            ref = p
        assert abs(p - ref) <= mp.mpf(10) ** -30 * max(1, abs(ref)), (l, m, theta)
    return p, -mp.diff(f, t, 1), mp.diff(f, t, 2)


def fmt(v):
    # Values below the double range are rounding residue of exact zeros.
    v = mp.mpf(v)
    if abs(v) < mp.mpf("1e-300"):
        return "0"
    return mp.nstr(v, 20, min_fixed=-1, max_fixed=-1)


def write_legendre():
    path = os.path.join(DATA, "legendre_values.txt")
    with open(path, "w") as out:
        out.write("# l m theta Pbar=N*P_l^m(cos theta) D=-dPbar/dtheta D2=+d2Pbar/dtheta2\n")
        for theta in THETAS:
            for l in DEGREES:
                for m in range(l + 1):
                    p, d1, d2 = derivatives(l, m, theta)
                    out.write("%d %d %r %s %s %s\n" % (l, m, theta, fmt(p), fmt(d1), fmt(d2)))


def write_basis():
    path = os.path.join(DATA, "legendre_basis_values.txt")
    with open(path, "w") as out:
        out.write("# l m theta phi Y (real basis from mpmath spherharm, norm 4pi)\n")
        for theta, phi in BASIS_POINTS:
            for l in BASIS_DEGREES:
                for m in range(-l, l + 1):
                    am = abs(m)
                    y = mp.spherharm(l, am, mp.mpf(theta), mp.mpf(phi)) * mp.sqrt(4 * mp.pi)
                    if m == 0:
                        v = mp.re(y)
                    elif m > 0:
                        v = mp.sqrt(2) * mp.re(y)
                    else:
                        v = mp.sqrt(2) * mp.im(y)
                    out.write("%d %d %r %r %s\n" % (l, m, theta, phi, fmt(v)))


def write_normalization():
    path = os.path.join(DATA, "legendre_normalization.txt")
    with open(path, "w") as out:
        out.write("# l m N_lm\n")
        for l, m in NORM_CASES:
            out.write("%d %d %s\n" % (l, m, fmt(norm(l, m))))


def write_gauss():
    path = os.path.join(DATA, "legendre_gauss_nodes.txt")
    with open(path, "w") as out:
        out.write("# n i node weight on [-1, 1] (scipy.special.roots_legendre)\n")
        for n in GAUSS_SIZES:
            x, w = roots_legendre(n)
            for i in range(n):
                out.write("%d %d %r %r\n" % (n, i, float(x[i]), float(w[i])))


if __name__ == "__main__":
    write_legendre()
    write_basis()
    write_normalization()
    write_gauss()
