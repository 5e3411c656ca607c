#!/usr/bin/env python3
"""Writes the example shape files in data/examples/ from closed forms.

The body is an elongated, slightly egg-shaped embryo with blunt poles, given
on the unit sphere u = (-sin t sin p, -cos t, sin t cos p) by

    x = R * ux * g(uy),  y = H * uy,  z = R * uz * g(uy),
    g(uy) = sqrt(1 + uy^2) * (1 - EGG * uy),

so that its profile is (r/R)^2 + (y/H)^4 = 1 before the egg factor, with the
broader end at -y (the anterior; +y points to the posterior, as the
mirror-symmetry option expects).  Two scalar fields ride on it:

    band = exp(-(uy - BAND_AT)^2 / (2 BAND_WIDTH^2))   a ring around the body
    cap  = exp(-CAP_SHARPNESS * (1 - uy))             the posterior pole

Each of the five functions is projected onto the program's real spherical
harmonics up to DEGREE, which is the least-squares fit over the sphere; the
projection integrals run on a Gauss-Legendre grid fine enough that their
error is far below the fit's.  The script prints how far each fit strays
from its closed form.

Usage: scripts/make_examples.py [output directory]  (default data/examples)
       scripts/make_examples.py --check   (exit 1 if data/examples is stale)
Python 3 standard library only; the output depends on nothing else.
"""

import math
import os
import sys

DEGREE = 16          # within every edition's degrees, so no file row is cut
R = 90.0             # equatorial radius, micron
H = 250.0            # half length, micron
EGG = 0.08
BAND_AT = -0.3       # a third of the way back from the anterior pole
BAND_WIDTH = 0.2
CAP_SHARPNESS = 8.0


def gauss_legendre(n):
    """Nodes and weights on [-1, 1] by Newton's iteration on P_n."""
    nodes, weights = [], []
    for i in range(n):
        x = math.cos(math.pi * (i + 0.75) / (n + 0.5))
        for _ in range(100):
            p0, p1 = 1.0, x
            for k in range(2, n + 1):
                p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
            dp = n * (x * p1 - p0) / (x * x - 1)
            step = p1 / dp
            x -= step
            if abs(step) < 1e-15:
                break
        nodes.append(x)
        weights.append(2 / ((1 - x * x) * dp * dp))
    return nodes, weights


def legendre_table(L, c, s):
    """N_lm * P_l^m(c) for 0 <= m <= l <= L, with the Condon-Shortley phase and
    N_lm = sqrt((2 - delta_m0)(2l + 1)(l - m)!/(l + m)!), by the recurrences of
    the normalised functions (no factorials, so no overflow)."""
    p = [[0.0] * (L + 1) for _ in range(L + 1)]
    # Orthonormal-to-4pi diagonal: pbar_mm = (-1)^m sqrt((2m+1)!!/(2m)!!) s^m.
    p[0][0] = 1.0
    for m in range(1, L + 1):
        p[m][m] = -math.sqrt((2 * m + 1) / (2 * m)) * s * p[m - 1][m - 1]
    for m in range(0, L):
        p[m + 1][m] = math.sqrt(2 * m + 3) * c * p[m][m]
    for m in range(0, L + 1):
        for l in range(m + 2, L + 1):
            a = math.sqrt((4 * l * l - 1) / (l * l - m * m))
            b = math.sqrt(((l - 1) ** 2 - m * m) / (4 * (l - 1) ** 2 - 1))
            p[l][m] = a * (c * p[l - 1][m] - b * p[l - 2][m])
    # The factor sqrt(2) of m > 0 in N_lm.
    for l in range(L + 1):
        for m in range(1, l + 1):
            p[l][m] *= math.sqrt(2.0)
    return p


def basis_row(L, theta, phi, legendre):
    """Y_k for k = l^2 + l + m at (theta, phi)."""
    row = [0.0] * ((L + 1) ** 2)
    for l in range(L + 1):
        for m in range(-l, l + 1):
            am = abs(m)
            trig = math.cos(m * phi) if m >= 0 else math.sin(am * phi)
            row[l * l + l + m] = legendre[l][am] * trig
    return row


def body_and_fields(ux, uy, uz):
    g = math.sqrt(1 + uy * uy) * (1 - EGG * uy)
    band = math.exp(-((uy - BAND_AT) ** 2) / (2 * BAND_WIDTH ** 2))
    cap = math.exp(-CAP_SHARPNESS * (1 - uy))
    return [R * ux * g, H * uy, R * uz * g, band, cap]


def sample_grid(n_theta, n_phi):
    nodes, weights = gauss_legendre(n_theta)
    points = []
    for c, w in zip(nodes, weights):
        theta = math.acos(c)
        for j in range(n_phi):
            phi = 2 * math.pi * j / n_phi
            points.append((theta, phi, w * 2 * math.pi / n_phi))
    return points


def unit_sphere(theta, phi):
    return (-math.sin(theta) * math.sin(phi), -math.cos(theta),
            math.sin(theta) * math.cos(phi))


def fit(L, columns):
    """Projections c_k = (1/4pi) integral f Y_k over the sphere."""
    n_theta = 2 * L + 32
    n_phi = 2 * n_theta
    coefficients = [[0.0] * columns for _ in range((L + 1) ** 2)]
    for theta, phi, w in sample_grid(n_theta, n_phi):
        legendre = legendre_table(L, math.cos(theta), math.sin(theta))
        row = basis_row(L, theta, phi, legendre)
        values = body_and_fields(*unit_sphere(theta, phi))
        for k, y in enumerate(row):
            weight = w * y / (4 * math.pi)
            target = coefficients[k]
            for c in range(columns):
                target[c] += weight * values[c]
    return coefficients


def largest_misfit(L, coefficients, columns):
    """Per column, the largest |fit - closed form| on a grid of other points,
    the poles included, where a Legendre series strays most."""
    worst = [0.0] * columns
    for i in range(0, 41):
        theta = math.pi * i / 40
        legendre = legendre_table(L, math.cos(theta), math.sin(theta))
        for j in range(0, 80, 3):
            phi = 2 * math.pi * (j + 0.37) / 80
            row = basis_row(L, theta, phi, legendre)
            exact = body_and_fields(*unit_sphere(theta, phi))
            for c in range(columns):
                value = sum(y * coefficients[k][c] for k, y in enumerate(row))
                worst[c] = max(worst[c], abs(value - exact[c]))
    return worst


def drop_round_off(coefficients):
    """Zeroes what the quadrature leaves of coefficients that vanish by
    symmetry, so that the file shows which ones do."""
    for c in range(len(coefficients[0])):
        scale = max(abs(row[c]) for row in coefficients)
        for row in coefficients:
            if abs(row[c]) < 1e-12 * scale:
                row[c] = 0.0


def shape_file_text(L, names, coefficients):
    lines = ["n_shapes = 1", "L_max = %d" % L, "n_components = %d" % len(names),
             "\t".join(names)]
    for row in coefficients:
        lines.append("\t".join("%e" % v for v in row))
    return "\n".join(lines) + "\n"


def write_replacing(path, text):
    temporary = path + ".part"
    with open(temporary, "w", newline="\n") as out:
        out.write(text)
    os.replace(temporary, path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    check = sys.argv[1:] == ["--check"]
    out_dir = os.path.join(root, "data", "examples")
    if len(sys.argv) > 1 and not check:
        out_dir = sys.argv[1]
    names = ["x", "y", "z", "band", "cap"]
    coefficients = fit(DEGREE, len(names))
    drop_round_off(coefficients)
    text = shape_file_text(DEGREE, names, coefficients)
    path = os.path.join(out_dir, "embryo.shp3")
    if check:
        try:
            with open(path, newline="") as committed:
                same = committed.read() == text
        except OSError as e:
            print("cannot read %s: %s" % (path, e.strerror))
            return 1
        print("%s %s" % (path, "matches the closed forms" if same else
                          "differs from what this script writes: run it again"))
        return 0 if same else 1
    os.makedirs(out_dir, exist_ok=True)
    write_replacing(path, text)
    misfit = largest_misfit(DEGREE, coefficients, len(names))
    print("wrote %s (L_max = %d)" % (path, DEGREE))
    for name, m in zip(names, misfit):
        print("  largest misfit of %-4s %.2e" % (name, m))
    return 0


if __name__ == "__main__":
    sys.exit(main())
