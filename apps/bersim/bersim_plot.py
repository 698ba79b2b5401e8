#!/usr/bin/python3
"""Draws bersim's results: bit error rate against Eb/N0 on a log scale, with
the 95 % interval of every point (the columns ber_low and ber_high of the
CSV file, computed as the column interval says), the union bound of the
code from its distance spectrum (the column union_bound, where the code has
one) and uncoded BPSK, Q(sqrt(2 Eb/N0)), for reference.

    bersim_plot.py RESULTS.csv PICTURE.png [TITLE]
"""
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


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write("usage: bersim_plot.py RESULTS.csv PICTURE.png [TITLE]\n")
        return 2
    with open(argv[1], newline="") as f:
        rows = list(csv.DictReader(f))
    ebn0 = [float(r["ebn0_db"]) for r in rows]
    ber = [float(r["ber"]) for r in rows]
    low = [float(r["ber_low"]) for r in rows]
    high = [float(r["ber_high"]) for r in rows]
    errors = [int(r["bit_errors"]) for r in rows]
    bound = [(float(r["ebn0_db"]), float(r["union_bound"])) for r in rows if r.get("union_bound")]
    method = rows[0].get("interval", "") if rows else ""
    with_errors, without = INTERVALS.get(method, ("95 % interval", "no error: 95 % upper bound"))

    fig, ax = plt.subplots(figsize=(7, 5), dpi=120)
    if ebn0:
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
    if len(argv) == 4:
        ax.set_title(argv[3], fontsize=10)
    ax.grid(True, which="both", alpha=0.3)
    positive = [v for v in low + high + ber + [b for _, b in bound] if v > 0]
    if positive:
        ax.set_ylim(max(min(positive) / 3, 1e-12), 0.5)
    ax.legend()
    fig.tight_layout()
    fig.savefig(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
