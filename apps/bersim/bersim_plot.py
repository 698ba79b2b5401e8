#!/usr/bin/python3
"""Draws bersim's results: bit error rate against Eb/N0 on a log scale, with
the 95 % interval of every point (the columns ber_low and ber_high of the
CSV file, computed as the column interval says), the union bound of the
code from its distance spectrum (the column union_bound, where the code has
one) and, for reference, the uncoded modulation: the curve of REFERENCE.csv
(columns ebn0_db and ber, as bersim writes it for the modulation and the
channel of the run) named LABEL, or else uncoded BPSK, Q(sqrt(2 Eb/N0)).

    bersim_plot.py RESULTS.csv PICTURE.png [TITLE] [--reference REFERENCE.csv LABEL]
"""
import argparse
import csv
import math
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402


def q_function(x):
    return 0.5 * math.erfc(x / math.sqrt(2.0))


# What the interval of a point is, by the CSV column interval.
INTERVALS = {
    "frame_spread_95": ("95 % interval from the spread over frames",
                        "no error: 95 % bound of the frame error rate"),
}


def read_rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def main(argv):
    parser = argparse.ArgumentParser(prog="bersim_plot.py")
    parser.add_argument("results")
    parser.add_argument("picture")
    parser.add_argument("title", nargs="?")
    parser.add_argument("--reference", nargs=2, metavar=("REFERENCE.csv", "LABEL"))
    args = parser.parse_args(argv[1:])
    rows = read_rows(args.results)
    ebn0 = [float(r["ebn0_db"]) for r in rows]
    ber = [float(r["ber"]) for r in rows]
    low = [float(r["ber_low"]) for r in rows]
    high = [float(r["ber_high"]) for r in rows]
    errors = [int(r["bit_errors"]) for r in rows]
    bound = [(float(r["ebn0_db"]), float(r["union_bound"])) for r in rows if r.get("union_bound")]
    method = rows[0].get("interval", "") if rows else ""
    with_errors, without = INTERVALS.get(method, ("95 % interval", "no error: 95 % upper bound"))

    fig, ax = plt.subplots(figsize=(7, 5), dpi=120)
    reference = []
    if args.reference:
        reference = [(float(r["ebn0_db"]), float(r["ber"])) for r in read_rows(args.reference[0])]
        ax.semilogy([e for e, _ in reference], [b for _, b in reference], "--", color="grey",
                    label=args.reference[1])
    elif ebn0:
        lo, hi = min(ebn0), max(ebn0)
        span = max(hi - lo, 1.0)
        xs = [lo - 0.05 * span + i * (1.1 * span) / 200 for i in range(201)]
        ax.semilogy(xs, [q_function(math.sqrt(2 * 10 ** (x / 10))) for x in xs], "--", color="grey",
                    label="uncoded BPSK")
    if bound:
        ax.semilogy([e for e, _ in bound], [b for _, b in bound], "-", color="C3",
                    label="union bound (distance spectrum)")
    # Points with errors: the rate and its interval; points without: only
    # the interval's upper end, drawn as a downward marker.
    seen = [i for i, e in enumerate(errors) if e > 0]
    ax.errorbar([ebn0[i] for i in seen], [ber[i] for i in seen],
                yerr=[[ber[i] - low[i] for i in seen], [high[i] - ber[i] for i in seen]],
                fmt="o-", color="C0", capsize=3, label="simulated (" + with_errors + ")")
    unseen = [i for i, e in enumerate(errors) if e == 0]
    if unseen:
        ax.semilogy([ebn0[i] for i in unseen], [high[i] for i in unseen], "v", color="C0",
                    label=without)
    ax.set_xlabel("Eb/N0 (dB)")
    ax.set_ylabel("bit error rate")
    if args.title:
        ax.set_title(args.title, fontsize=10)
    ax.grid(True, which="both", alpha=0.3)
    positive = [v for v in low + high + ber + [b for _, b in bound] if v > 0]
    if positive:
        ax.set_ylim(max(min(positive) / 3, 1e-12), 0.5)
    ax.legend()
    fig.tight_layout()
    fig.savefig(args.picture)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
