"""Draws rows/s per benchmark case from results.csv into a PNG (run with the system's Python):
one horizontal bar per case, the median over the rounds."""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main():
    csv_path, png_path = sys.argv[1:3]
    with open(csv_path, encoding="utf-8") as f:
        rows = [r for r in csv.DictReader(f)
                if r["status"].startswith("ok") and int(r["rows_per_s"] or 0) > 0
                and r["case"] not in ("connect", "memory")]
    labels = [f"{r['case']} {r['table']} {r['mode']}" for r in rows]
    values = [int(r["rows_per_s"]) / 1e6 for r in rows]
    figure, axes = plt.subplots(figsize=(10, max(4, 0.3 * len(rows) + 1)))
    axes.barh(range(len(rows)), values, color="#4472c4")
    axes.set_yticks(range(len(rows)))
    axes.set_yticklabels(labels, fontsize=8)
    axes.invert_yaxis()
    axes.set_xlabel("million rows/s (median wall time over the rounds)")
    axes.set_title("Fetch throughput per case")
    figure.tight_layout()
    figure.savefig(png_path, dpi=100)


if __name__ == "__main__":
    main()
