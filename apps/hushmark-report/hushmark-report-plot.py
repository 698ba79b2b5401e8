#!/usr/bin/env python3
"""The plots of hushmark-report, which runs this script beside itself.

    hushmark-report-plot.py --data FILE [--plot OUT] [--sheet OUT]

FILE holds tab-separated rows the program writes, every name and statistic
already made there:
    observer INDEX LABEL
    group    GROUP PICTURE SUBBAND CURVE MEDIAN LOW95 HIGH95 OBSERVERS
    value    GROUP OBSERVER NOISE_RMS
    sheet    GROUP WIDTH HEIGHT UNMARKED MARKED ACOEF BCOEF NOISE_RMS OWN
where a group is one picture, subband and curve, MEDIAN its median noise
amplitude and LOW95 to HIGH95 the 95 % bootstrap interval of that median over
observers ("nan" when there is none), and UNMARKED and MARKED are files of
WIDTH x HEIGHT pixels, 3 bytes (red, green, blue) each, row after row, and
OWN is 1 when MARKED is the picture the observer accepted (their session
kept it), 0 when the program marked it again with its own draw of the noise.

--plot draws every group on one shared axis of noise amplitude in grey levels
RMS: a row per subband, the rows of a picture under its name, a marker per
observer (the same marker in every row; beyond 24 observers one dot each,
unnamed) and the median with its interval.
--sheet puts every picture unmarked beside itself marked at the median
observer's threshold and beside the difference between the two, magnified
around mid-grey, at one pixel per pixel (a large picture is cropped around
its centre). The extension of OUT picks the format (png, svg, pdf) and OUT is
written as named (matplotlib would add ".png" to a name without one).
"""
import argparse
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
# Text stays text in SVG and PDF, so that a figure can be edited for a paper.
matplotlib.rcParams.update({"svg.fonttype": "none", "pdf.fonttype": 42})
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.ticker as ticker  # noqa: E402
import numpy as np  # noqa: E402

MARKERS = ["o", "s", "^", "D", "v", "P", "X", "*", "<", ">", "p", "h"]
COLOURS = plt.get_cmap("tab10").colors
NAMED_OBSERVERS = 24  # more observers share one marker, unnamed
SHEET_CROP = 640  # largest side shown of a picture on the sheet
DIFFERENCE_GREY = 128  # the grey of no difference on the sheet


def save(fig, out, **options):
    """Writes exactly OUT, in the format its extension names."""
    extension = os.path.splitext(out)[1][1:].lower()
    if not extension:
        raise ValueError("%s: no extension names the format" % out)
    fig.savefig(out, format=extension, **options)


def read_rows(path):
    observers, groups, values, sheet = {}, [], {}, []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            field = line.rstrip("\n").split("\t")
            if field[0] == "observer" and len(field) == 3:
                observers[int(field[1])] = field[2]
            elif field[0] == "group" and len(field) == 9:
                groups.append({"index": int(field[1]), "picture": field[2], "subband": field[3],
                               "curve": field[4], "median": float(field[5]), "low": float(field[6]),
                               "high": float(field[7]), "observers": int(field[8])})
            elif field[0] == "value" and len(field) == 4:
                rms = float(field[3])
                if math.isfinite(rms) and rms > 0:
                    values.setdefault(int(field[1]), []).append((int(field[2]), rms))
            elif field[0] == "sheet" and len(field) == 10:
                sheet.append(field[1:])
    return observers, groups, values, sheet


def group_label(group, curves):
    """The subband, and the curve where the report holds more than one."""
    return group["subband"] if len(curves) == 1 else "%s, %s curve" % (group["subband"], group["curve"])


def observer_style(index):
    """A marker and a colour of an observer's own, the same in every row."""
    return MARKERS[index % len(MARKERS)], COLOURS[(index // len(MARKERS) + index) % len(COLOURS)]


def plain_number(value, _position=None):
    """Tick labels as a reader writes them: 0.05, 0.1, 2, 30."""
    return "%g" % value


def plot(observers, groups, values, out):
    measured = [g for g in groups if g["index"] in values]
    if not measured:
        fig, ax = plt.subplots(figsize=(6, 2))
        ax.axis("off")
        ax.text(0.5, 0.5, "no noise amplitude could be measured\n(the pictures or their playlist were not found)",
                ha="center", va="center")
        save(fig, out)
        return
    curves = {g["curve"] for g in measured}
    # Top to bottom: each picture's name on a row of its own, then its subbands.
    rows, headings, y = [], [], 0.0
    for picture in sorted({g["picture"] for g in measured}, key=lambda p: min(g["index"] for g in measured
                                                                               if g["picture"] == p)):
        headings.append((y, picture))
        y += 0.8
        for g in (g for g in measured if g["picture"] == picture):
            rows.append((y, g))
            y += 1
    seen = sorted({o for g in measured for o, _ in values[g["index"]]})
    named = len(seen) <= NAMED_OBSERVERS
    # Observers a little apart within a row, so equal thresholds stay visible.
    spread = 0.5
    offset = {o: (spread * ((k + 0.5) / len(seen) - 0.5) if len(seen) > 1 else 0.0) for k, o in enumerate(seen)}
    fig, ax = plt.subplots(figsize=(10, 1.2 + 0.42 * y))
    points = {o: ([], []) for o in seen}
    for row, g in rows:
        for who, rms in values[g["index"]]:
            points[who][0].append(rms)
            points[who][1].append(row + offset[who])
    if named:
        for o in seen:
            marker, colour = observer_style(o)
            ax.scatter(*points[o], marker=marker, s=36, color=colour, alpha=0.85, zorder=3,
                       label=observers.get(o, "session %d" % o), edgecolors="none")
    else:
        ax.scatter([x for o in seen for x in points[o][0]], [at for o in seen for at in points[o][1]], marker="o",
                   s=9, color="tab:blue", alpha=0.35, zorder=3, edgecolors="none",
                   label="%d observers, one dot each" % len(seen))
    interval_shown = False
    for row, g in rows:
        if math.isfinite(g["low"]) and math.isfinite(g["high"]):
            ax.plot([g["low"], g["high"]], [row, row], color="black", linewidth=1.4, zorder=2)
            interval_shown = True
        ax.plot([g["median"]], [row], marker="|", markersize=18, markeredgewidth=2.5, color="black", zorder=4)
    for row, _ in headings[1:]:
        ax.axhline(row - 0.6, color="0.75", linewidth=0.8)
    ax.set_yticks([row for row, _ in rows])
    ax.set_yticklabels([group_label(g, curves) for _, g in rows])
    for row, picture in headings:
        ax.text(-0.01, row, picture, transform=ax.get_yaxis_transform(), ha="right", va="center",
                fontweight="bold")
    ax.set_ylim(y - 0.5, -0.6)
    ax.tick_params(axis="y", length=0)
    ax.set_xscale("log")
    # Labels at 1, 2 and 5 of each decade; fewer where the values span many
    # decades, more where they span less than one.
    shown = [v for g in measured for _, v in values[g["index"]]]
    decades = math.log10(max(shown) / min(shown))
    labelled = (1,) if decades > 2.5 else (1, 2, 5) if decades > 1.2 else (1, 1.5, 2, 3, 5, 7)
    ax.xaxis.set_major_locator(ticker.LogLocator(base=10, subs=labelled))
    ax.xaxis.set_major_formatter(ticker.FuncFormatter(plain_number))
    ax.xaxis.set_minor_locator(ticker.LogLocator(base=10, subs=np.arange(1, 10)))
    ax.xaxis.set_minor_formatter(ticker.NullFormatter())
    ax.grid(axis="x", which="major", alpha=0.35)
    ax.grid(axis="x", which="minor", alpha=0.12)
    ax.set_xlabel("noise amplitude at the visibility threshold (grey levels RMS)")
    title = "Noise visible in one wavelet subband: thresholds of %d observer%s" % (
        len(seen), "" if len(seen) == 1 else "s")
    if len(curves) == 1:
        title += " (%s gain curve)" % next(iter(curves))
    ax.set_title(title)
    handles, labels = ax.get_legend_handles_labels()
    handles.append(plt.Line2D([], [], marker="|", markersize=14, markeredgewidth=2.5, color="black",
                              linestyle="none"))
    labels.append("median")
    if interval_shown:
        handles.append(plt.Line2D([], [], color="black", linewidth=1.4))
        labels.append("95 % bootstrap interval\nof the median over observers")
    ax.legend(handles, labels, fontsize="small", loc="upper left", bbox_to_anchor=(1.02, 1), borderaxespad=0,
              title="observer" if named else None, title_fontsize="small")
    fig.tight_layout()
    save(fig, out)


def crop(image):
    h, w, _ = image.shape
    top, left = max(0, (h - SHEET_CROP) // 2), max(0, (w - SHEET_CROP) // 2)
    return image[top:top + SHEET_CROP, left:left + SHEET_CROP]


def luminance_change(unmarked, marked):
    """Marked minus unmarked as the pixels show them, as luminance in grey
    levels (the studio-range Y of the pixels, whose offset cancels)."""
    d = marked.astype(np.float64) - unmarked.astype(np.float64)
    return 0.257 * d[..., 0] + 0.504 * d[..., 1] + 0.098 * d[..., 2]


def magnification(noise_rms):
    """The power of two that shows noise of this amplitude as some 20 grey
    levels around mid-grey, 1 to 64: thresholds differ by orders of magnitude
    between subbands, and one factor for all would show some as nothing."""
    if not (noise_rms > 0):
        return 1
    return int(2 ** min(6, max(0, round(math.log2(20 / noise_rms)))))


def difference_picture(change, factor):
    grey = np.clip(np.rint(DIFFERENCE_GREY + factor * change), 0, 255).astype(np.uint8)
    return np.repeat(grey[..., None], 3, axis=2)


def sheet(groups, rows, out):
    dpi = 100
    margin, gap, caption, label = 20, 20, 40, 18  # pixels
    by_index = {g["index"]: g for g in groups}
    panels = []
    for r in rows:
        group = by_index.get(int(r[0]))
        if group is None:
            continue
        w, h = int(r[1]), int(r[2])
        unmarked, marked = (np.fromfile(path, dtype=np.uint8).reshape(h, w, 3) for path in (r[3], r[4]))
        change = luminance_change(unmarked, marked)
        factor = magnification(float(r[7]))
        shown = [crop(p) for p in (unmarked, marked, difference_picture(change, factor))]
        panels.append((group, r, factor, bool(np.any(change)), (h, w), shown))
    if not panels:
        width, height = 480, 80
    else:
        width = margin * 2 + 2 * gap + 3 * max(p[5][0].shape[1] for p in panels)
        width = max(width, 900)
        height = margin + sum(caption + label + p[5][0].shape[0] + gap for p in panels)
    fig = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    fig.patch.set_facecolor((0.5, 0.5, 0.5))
    if not panels:
        fig.text(0.5, 0.5, "no picture to show (the pictures or their playlist were not found)", ha="center",
                 va="center")
    y = margin
    for group, r, factor, changed, size, shown in panels:
        h, w = shown[0].shape[:2]
        cropped = " (its centre)" if (h, w) != size else ""
        observers = "1 observer" if group["observers"] == 1 else "%d observers" % group["observers"]
        fig.text(margin / width, 1 - y / height,
                 "%s%s  %s, %s curve: marked at the median of %s\n"
                 "acoef %s, bcoef %s: noise %.3g grey levels RMS"
                 % (group["picture"], cropped, group["subband"], group["curve"], observers, r[5], r[6],
                    float(r[7])), va="top", fontsize=10, fontweight="bold")
        y += caption
        difference = ("marked - unmarked (luminance) x %d around grey %d" % (factor, DIFFERENCE_GREY)
                      if changed else "marked - unmarked: no pixel changed")
        marked = "marked (the picture accepted)" if r[8] == "1" else "marked (again, by this report)"
        for k, (image, name) in enumerate(zip(shown, ("unmarked", marked, difference))):
            left = margin + k * (gap + w)
            fig.text(left / width, 1 - (y + label - 4) / height, name, va="bottom", fontsize=9)
            ax = fig.add_axes([left / width, 1 - (y + label + h) / height, w / width, h / height])
            ax.imshow(image, interpolation="none")
            ax.axis("off")
        y += label + h + gap
    save(fig, out, dpi=dpi, facecolor=fig.get_facecolor())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", required=True)
    parser.add_argument("--plot")
    parser.add_argument("--sheet")
    args = parser.parse_args()
    observers, groups, values, rows = read_rows(args.data)
    try:
        if args.plot:
            plot(observers, groups, values, args.plot)
        if args.sheet:
            sheet(groups, rows, args.sheet)
    except (OSError, ValueError) as error:
        print("hushmark-report-plot.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
