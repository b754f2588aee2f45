#!/usr/bin/env python3
"""The program against qpdf and pdftoppm, everything in one run, as ratios.

usage: bench/peer_bench.py [--bin DIR] [--inputs DIR] [--runs N] [--stamp-runs N]
                           [--thumbnail-files N]

Run by hand on a release build, never as a test:
  cmake --preset release && cmake --build build/release --target papyrion-cli papyrion-pdf
Inputs come from the shared generator (../shared/bench/make_inputs.py, needs
ghostscript); they are made into --inputs when missing and kept there.

Measured side by side in this run, each tool in a fresh process (median wall
time of the runs, largest peak resident memory, output size):
  stamp   letterhead on page 1, continuation on pages 2 to the end, under and
          over: papyrion-cli against qpdf --underlay/--overlay in two passes
          (one file per pass is all qpdf takes), on std-1000, std-5000,
          tt-1000 and img-100
  count   papyrion-pdf info F (open, page count, first page size) against
          qpdf --show-npages F, on the same four inputs
  thumb   page 1 as the stationery tab's thumbnail (75 DPI at factor 0.18,
          JPEG): papyrion-pdf render against pdftoppm -r 13.5 -jpeg -f 1 -l 1,
          on the corpus files of bench/thumbnail_bench.py and the four inputs
A ratio below 1 means the program needs less than its peer. Every stamped
result is checked with qpdf --check and its page count.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from thumbnail_bench import corpus_files, jpeg_size  # noqa: E402

INPUTS = ["std-1000", "std-5000", "tt-1000", "img-100"]


def measured(argv, env=None):
    """(wall seconds, peak KiB) of argv run in a fresh helper, whose children are only it."""
    helper = (
        "import resource,subprocess,sys,time\n"
        "t=time.perf_counter()\n"
        "r=subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.PIPE)\n"
        "w=time.perf_counter()-t\n"
        "m=resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss\n"
        "sys.stderr.buffer.write(r.stderr[-2000:])\n"
        "print(r.returncode,w,m)\n")
    out = subprocess.run([sys.executable, "-c", helper] + argv, env=env, capture_output=True,
                         text=True, check=True)
    code, wall, rss = out.stdout.split()
    if int(code) != 0:
        sys.exit(f"{' '.join(argv)} failed ({code}): {out.stderr}")
    return float(wall), int(rss)


def repeated(argv, runs, env=None, before=None):
    """Median wall time and largest peak memory of `runs` runs."""
    walls, peaks = [], []
    for _ in range(runs):
        if before:
            before()
        wall, peak = measured(argv, env)
        walls.append(wall)
        peaks.append(peak)
    return statistics.median(walls), max(peaks)


def page_count(path):
    out = subprocess.run(["qpdf", "--show-npages", path], capture_output=True, text=True)
    return int(out.stdout.strip()) if out.returncode in (0, 3) else -1


def check(path, pages):
    result = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
    if result.returncode not in (0, 3) or page_count(path) != pages:
        sys.exit(f"{path}: qpdf --check failed or the page count is not {pages}")


def row(what, ours, theirs, unit, fmt):
    ratio = ours / theirs if theirs else float("nan")
    print(f"  {what:<34} {fmt % ours:>10} {fmt % theirs:>10} {unit:<4} {ratio:>6.2f}")
    return ratio


def stamp(args, inputs, work, name, placement):
    source = os.path.join(inputs, name + ".pdf")
    letterhead = os.path.join(inputs, "letterhead.pdf")
    continuation = os.path.join(inputs, "continuation.pdf")
    pages = page_count(source)
    folder = os.path.join(work, "cli")
    os.makedirs(folder, exist_ok=True)
    doc = os.path.join(folder, "letter.pdf")
    ours_out = os.path.join(folder, "letter_output.pdf")

    def fresh_copy():
        shutil.copyfile(source, doc)
        if os.path.exists(ours_out):
            os.remove(ours_out)

    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"))
    cli = [os.path.join(args.bin, "papyrion-cli"), "--stationery", "on", "--placement",
           placement, "--letterhead", letterhead, "--letterhead-rule", "first",
           "--continuation", continuation, "--continuation-rule", "rest", doc]
    ours = repeated(cli, args.stamp_runs, env, fresh_copy)
    check(ours_out, pages)
    first = os.path.join(work, "qpdf-1.pdf")
    theirs_out = os.path.join(work, "qpdf.pdf")
    mode = "--underlay" if placement == "under" else "--overlay"
    qpdf = ["sh", "-c",
            f'qpdf "$1" {mode} "$2" --to=1 -- "$4" && '
            f'qpdf "$4" {mode} "$3" --to=2-z --from= --repeat=1 -- "$5"',
            "sh", source, letterhead, continuation, first, theirs_out]
    theirs = repeated(qpdf, args.stamp_runs)
    check(theirs_out, pages)
    label = f"{name} {placement}"
    ratios = [row(label + " wall", ours[0], theirs[0], "s", "%.3f"),
              row(label + " peak memory", ours[1] / 1024, theirs[1] / 1024, "MiB", "%.1f"),
              row(label + " output size", os.path.getsize(ours_out) / 1e6,
                  os.path.getsize(theirs_out) / 1e6, "MB", "%.3f")]
    return ratios


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(SOURCE, "build", "release", "bin"))
    parser.add_argument("--inputs", help="folder made by make_inputs.py (made when missing)")
    parser.add_argument("--shared", default=os.environ.get(
        "PAPYRION_SHARED_DIR", os.path.join(SOURCE, "..", "shared")))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--stamp-runs", type=int, default=3)
    parser.add_argument("--thumbnail-files", type=int, default=5)
    args = parser.parse_args()
    for program in ("papyrion-cli", "papyrion-pdf"):
        if not os.access(os.path.join(args.bin, program), os.X_OK):
            sys.exit(f"no {program} in {args.bin} (build the release preset first)")

    work = tempfile.mkdtemp(prefix="papyrion-peer-bench-")
    inputs = args.inputs or os.path.join(work, "inputs")
    if not os.path.exists(os.path.join(inputs, "letterhead.pdf")):
        subprocess.run([sys.executable, os.path.join(args.shared, "bench", "make_inputs.py"),
                        inputs], check=True, stdout=subprocess.DEVNULL)
    pdf = os.path.join(args.bin, "papyrion-pdf")
    summary = {}
    try:
        print(f"  {'':<34} {'ours':>10} {'peer':>10} {'':<4} {'ratio':>6}")
        print("stamping, letterhead page 1 + continuation 2..n, against qpdf in two passes")
        for name in INPUTS:
            for placement in ("under", "over"):
                for kind, ratio in zip(("wall", "memory", "size"),
                                       stamp(args, inputs, work, name, placement)):
                    summary.setdefault("stamp " + kind, []).append(ratio)

        print("open and count, against qpdf --show-npages")
        for name in INPUTS:
            path = os.path.join(inputs, name + ".pdf")
            ours = repeated([pdf, "info", path], args.runs)
            theirs = repeated(["qpdf", "--show-npages", path], args.runs)
            summary.setdefault("count wall", []).append(
                row(name + " wall", ours[0], theirs[0], "s", "%.4f"))

        print("thumbnail of page 1, against pdftoppm -r 13.5 -jpeg -f 1 -l 1")
        files = corpus_files(args.thumbnail_files)
        files += [os.path.join(inputs, name + ".pdf") for name in INPUTS]
        ours_total = theirs_total = 0.0
        for path in files:
            jpg = os.path.join(work, "ours.jpg")
            theirs_stem = os.path.join(work, "theirs")
            ours = repeated([pdf, "render", path, "1", jpg, "--dpi", "75", "--factor", "0.18"],
                            args.runs)
            theirs = repeated(["pdftoppm", "-r", "13.5", "-jpeg", "-f", "1", "-l", "1",
                               "-singlefile", path, theirs_stem], args.runs)
            same = jpeg_size(jpg) == jpeg_size(theirs_stem + ".jpg")
            ours_total += ours[0]
            theirs_total += theirs[0]
            row(os.path.basename(path) + ("" if same else " (size differs)"), ours[0],
                theirs[0], "s", "%.4f")
        summary["thumbnail wall, all files"] = [row("all files together", ours_total,
                                                    theirs_total, "s", "%.4f")]
        print("largest ratio of each measure")
        for what, ratios in summary.items():
            print(f"  {what:<34} {max(ratios):>6.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
