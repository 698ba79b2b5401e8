#!/usr/bin/env python3
"""The plots of hushmark-report, which runs this script beside itself.

    hushmark-report-plot.py --data FILE [--plot OUT] [--sheet OUT]

FILE holds tab-separated rows the program writes:
    entry  PICTURE LEVEL ORIENTATION CURVE NOISE_RMS SESSION
    sheet  PICTURE LEVEL ORIENTATION CURVE WIDTH HEIGHT UNMARKED MARKED ACOEF BCOEF NOISE_RMS OBSERVERS
where UNMARKED and MARKED are files of WIDTH x HEIGHT pixels, 3 bytes (red,
green, blue) each, row after row. --plot draws, per picture, the noise
amplitude of each subband: one point per observer and the median. The
extension of OUT picks the format (png, svg, pdf) and OUT is written as named
(matplotlib would add ".png" to a name without one). --sheet puts every picture
unmarked beside itself marked at the median observer's threshold, at one
pixel per pixel (a large picture is cropped around its centre).
"""
import argparse
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

ORIENTATIONS = {1: "top right", 2: "bottom right", 3: "bottom left", 4: "top left"}
CURVES = {1: "linear", 2: "square", 3: "square root"}
COLOURS = ["tab:blue", "tab:orange", "tab:green", "tab:red"]
SHEET_CROP = 640  # largest side shown of a picture on the sheet


def save(fig, out, **options):
    """Writes exactly OUT, in the format its extension names."""
    extension = os.path.splitext(out)[1][1:].lower()
    if not extension:
        raise ValueError("%s: no extension names the format" % out)
    fig.savefig(out, format=extension, **options)


def subband_label(level, orientation):
    return "L%d %s" % (level, ORIENTATIONS.get(orientation, "o%d" % orientation))


def curve_label(curve):
    return "curve %d (%s)" % (curve, CURVES.get(curve, "unknown"))


def read_rows(path):
    entries, sheet = [], []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            field = line.rstrip("\n").split("\t")
            if field[0] == "entry" and len(field) == 7:
                rms = float(field[5])
                if math.isfinite(rms) and rms > 0:
                    entries.append((field[1], int(field[2]), int(field[3]), int(field[4]), rms))
            elif field[0] == "sheet" and len(field) == 13:
                sheet.append(field[1:])
    return entries, sheet


def plot(entries, out):
    pictures = sorted({e[0] for e in entries})
    if not pictures:
        fig, ax = plt.subplots(figsize=(6, 2))
        ax.axis("off")
        ax.text(0.5, 0.5, "no noise amplitude could be measured\n(the pictures were not found)",
                ha="center", va="center")
        save(fig, out)
        return
    columns = min(len(pictures), 2)
    rows = math.ceil(len(pictures) / columns)
    fig, axes = plt.subplots(rows, columns, figsize=(6.5 * columns, 4.2 * rows), squeeze=False)
    for ax in axes.flat[len(pictures):]:
        ax.axis("off")
    for ax, picture in zip(axes.flat, pictures):
        mine = [e for e in entries if e[0] == picture]
        subbands = sorted({(e[1], e[2]) for e in mine})
        curves = sorted({e[3] for e in mine})
        width = 0.8 / len(curves)
        for c, curve in enumerate(curves):
            colour = COLOURS[c % len(COLOURS)]
            for x, subband in enumerate(subbands):
                values = sorted(e[4] for e in mine if (e[1], e[2]) == subband and e[3] == curve)
                if not values:
                    continue
                centre = x - 0.4 + width * (c + 0.5)
                # Observers spread evenly across the slot, so equal values stay visible.
                spread = np.linspace(-0.3, 0.3, len(values)) * width if len(values) > 1 else [0.0]
                ax.scatter(centre + np.asarray(spread), values, s=18, color=colour, alpha=0.7,
                           label=curve_label(curve) if x == 0 or len(subbands) == 1 else None, zorder=2)
                ax.hlines(np.median(values), centre - 0.42 * width, centre + 0.42 * width, color="black",
                          linewidth=2, zorder=3)
        ax.set_xticks(range(len(subbands)))
        ax.set_xticklabels([subband_label(*s) for s in subbands], rotation=30, ha="right")
        ax.set_xlim(-0.6, len(subbands) - 0.4)
        ax.set_yscale("log")
        ax.set_ylabel("noise RMS (grey levels)")
        ax.set_title("%s (%d accepted)" % (picture, len(mine)))
        ax.grid(axis="y", which="both", alpha=0.3)
        handles, labels = ax.get_legend_handles_labels()
        handles.append(plt.Line2D([], [], color="black", linewidth=2))
        labels.append("median")
        ax.legend(handles, labels, fontsize="small", loc="best")
    fig.suptitle("Noise amplitude at the visibility threshold, per subband (one point per observer)")
    fig.tight_layout()
    save(fig, out)


def crop(image):
    h, w, _ = image.shape
    top, left = max(0, (h - SHEET_CROP) // 2), max(0, (w - SHEET_CROP) // 2)
    return image[top:top + SHEET_CROP, left:left + SHEET_CROP]


def sheet(rows, out):
    dpi = 100
    margin, gap, title = 20, 20, 44  # pixels
    pairs = []
    for r in rows:
        w, h = int(r[4]), int(r[5])
        pictures = []
        for path in (r[6], r[7]):
            pictures.append(crop(np.fromfile(path, dtype=np.uint8).reshape(h, w, 3)))
        pairs.append((r, pictures))
    if not pairs:
        width, height = 480, 80
    else:
        width = margin * 2 + gap + 2 * max(p[1][0].shape[1] for p in pairs)
        width = max(width, 720)
        height = margin + sum(title + p[1][0].shape[0] + gap for p in pairs)
    fig = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    fig.patch.set_facecolor((0.5, 0.5, 0.5))
    if not pairs:
        fig.text(0.5, 0.5, "no picture to show (the pictures were not found)", ha="center", va="center")
    y = margin
    for r, (unmarked, marked) in pairs:
        picture, level, orientation, curve = r[0], int(r[1]), int(r[2]), int(r[3])
        h, w = unmarked.shape[:2]
        cropped = " (centre)" if (h, w) != (int(r[5]), int(r[4])) else ""
        fig.text(margin / width, 1 - (y + 4) / height,
                 "%s%s  %s, %s: unmarked | marked at the median of %s\n"
                 "acoef %s, bcoef %s: noise RMS %.3g grey levels"
                 % (picture, cropped, subband_label(level, orientation), curve_label(curve),
                    "1 observer" if r[11] == "1" else r[11] + " observers", r[8], r[9],
                    float(r[10])), va="top", fontsize=10)
        y += title
        for k, image in enumerate((unmarked, marked)):
            left = margin + k * (gap + w)
            ax = fig.add_axes([left / width, 1 - (y + h) / height, w / width, h / height])
            ax.imshow(image, interpolation="none")
            ax.axis("off")
        y += h + gap
    save(fig, out, dpi=dpi, facecolor=fig.get_facecolor())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", required=True)
    parser.add_argument("--plot")
    parser.add_argument("--sheet")
    args = parser.parse_args()
    entries, rows = read_rows(args.data)
    try:
        if args.plot:
            plot(entries, args.plot)
        if args.sheet:
            sheet(rows, args.sheet)
    except (OSError, ValueError) as error:
        print("hushmark-report-plot.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
