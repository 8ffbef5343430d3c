#!/usr/bin/env python3
"""Save as PDF of a 20-page 300 dpi colour document beside img2pdf on the same page PNGs.

Usage: bench/pdf_export.py <build dir> [runs]
For each page kind (noisy scan-like pages, a clean form) the document file and its PNGs are
made once; then each side runs `runs` times in its own process. Prints the median wall time
and peak memory of each side and the median ratio of the times.
"""
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv):
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    out = proc.stdout.read().decode()
    proc.stdout.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return elapsed, usage.ru_maxrss / 1024.0, out


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tool = os.path.join(build, "bench", "pdf_export_bench")
    for kind in ("noisy", "clean"):
        with tempfile.TemporaryDirectory() as folder:
            run([tool, "prepare", folder, kind])
            pngs = sorted(glob.glob(os.path.join(folder, "page*.png")))
            size = sum(os.path.getsize(p) for p in pngs) / 2**20
            ours, theirs, ratios = [], [], []
            for _ in range(runs):
                wall, rss, out = run([tool, "save", folder, os.path.join(folder, "ours.pdf")])
                save = float(out.strip())
                ours.append((wall, save, rss))
                wall2, rss2, _ = run(["img2pdf", "-o", os.path.join(folder, "img2pdf.pdf")] + pngs)
                theirs.append((wall2, rss2))
                ratios.append(save / wall2)
            med = statistics.median
            print(f"{kind}: {len(pngs)} pages, {size:.0f} MiB of PNG")
            print(f"  Save as PDF: {med(o[1] for o in ours):.2f} s "
                  f"(whole process with opening the document {med(o[0] for o in ours):.2f} s), "
                  f"peak {med(o[2] for o in ours):.0f} MiB, "
                  f"file {os.path.getsize(os.path.join(folder, 'ours.pdf')) / 2**20:.0f} MiB")
            print(f"  img2pdf:     {med(t[0] for t in theirs):.2f} s, peak {med(t[1] for t in theirs):.0f} MiB, "
                  f"file {os.path.getsize(os.path.join(folder, 'img2pdf.pdf')) / 2**20:.0f} MiB")
            print(f"  median ratio of times (Save as PDF / img2pdf) over {runs} runs: {med(ratios):.2f}")


if __name__ == "__main__":
    main()
