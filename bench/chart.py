"""Draws rows/s per benchmark case from results.csv into a PNG (run with the system's Python)."""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main():
    csv_path, png_path = sys.argv[1:3]
    with open(csv_path, encoding="utf-8") as f:
        rows = [r for r in csv.DictReader(f)
                if r["status"].startswith("ok") and int(r["rows_per_s"] or 0) > 0 and r["case"] != "connect"]
    labels = [f"{r['case']}\n{r['table']}\n{r['mode']}" for r in rows]
    values = [int(r["rows_per_s"]) / 1e6 for r in rows]
    figure, axes = plt.subplots(figsize=(max(6, 0.9 * len(rows)), 5))
    axes.bar(range(len(rows)), values, color="#4472c4")
    axes.set_xticks(range(len(rows)))
    axes.set_xticklabels(labels, fontsize=7, rotation=30, ha="right")
    axes.set_ylabel("million rows/s (wall)")
    axes.set_title("Fetch throughput per case")
    figure.tight_layout()
    figure.savefig(png_path, dpi=100)


if __name__ == "__main__":
    main()
