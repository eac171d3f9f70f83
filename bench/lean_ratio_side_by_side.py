"""KVE's regression report (least squares, parameter tests, OLS and SLS) of
a million rows beside the lean C++ program (bench/lean_user_path.cpp)
computing the same figures from the same file, on two files:

  ordinary rows    the rows bench_user_path writes (--write-datasets):
                   scattered X and Y with a few decimals, quoted
  typed line       Y = 0.13 + 2 X typed in decimals of three places, one
                   point moved off the line by 1

Each run is the unattended `KVE /F<file> /S /L<dir> /X` with its own HOME
and runtime folder. KVE and the lean program run alternately, round after
round; printed are the median CPU time (user + system) and wall time of
the rounds, KVE's largest peak resident memory and the ratio of KVE's CPU
time to the lean program's. CPU time varies less than wall time on a busy
machine.

    make bench
    /usr/bin/python3 bench/lean_ratio_side_by_side.py [--rounds 5] [--rows 1000000] [--build DIR]
        [--also DIR]

--also times the KVE of another build (an earlier one) in the same rounds,
on a line of its own.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from side_by_side import kve_run, timed

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))




def typed_line(ordinary, path, rows):
    """The option lines of `ordinary` and `rows` rows of X = 1.000 .. 9.999
    in thousandths and Y = 0.13 + 2 X, the middle row's Y moved up by 1."""
    if os.path.exists(path):
        return path
    with open(ordinary, "rb") as f:
        head = f.read()
    head = head[:head.index(b"\r\nN=") + 2]
    out = [head, b"N=%d\r\nDATA:\r\n" % rows]
    moved = rows // 2
    for i in range(rows):
        k = 1000 + (i * 7919) % 9000
        y = 130 + 2 * k + (1000 if i == moved else 0)
        out.append(b'"%d.%03d","0.250","%d.%03d","0.400",,,\r\n' % (k // 1000, k % 1000, y // 1000, y % 1000))
    with open(path + ".part", "wb") as f:
        f.write(b"".join(out))
    os.replace(path + ".part", path)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build-release"),
                        help="the build whose KVE is timed (default: build-release)")
    parser.add_argument("--tools", default=None,
                        help="the build holding bench_user_path and lean_user_path (default: --build)")
    parser.add_argument("--data", default=None, help="folder of the dataset files (kept; default: a temporary one)")
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--also", default=None, help="another build whose KVE is timed in the same rounds")
    args = parser.parse_args()
    tools = args.tools or args.build
    kve = os.path.join(args.build, "app", "KVE")
    lean = os.path.join(tools, "bench", "lean_user_path")
    writer = os.path.join(tools, "bench", "bench_user_path")
    for program in (kve, lean, writer):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is missing: run `make bench` first")
    data = args.data or tempfile.mkdtemp(prefix="kve-lean-data-")
    os.makedirs(data, exist_ok=True)
    subprocess.run([writer, "--write-datasets", data, str(args.rows)], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    ordinary = os.path.join(data, f"user_path_{args.rows}.KVE")
    files = [("ordinary rows", ordinary),
             ("typed line, one point moved", typed_line(ordinary, os.path.join(data, f"typed_line_{args.rows}.KVE"),
                                                        args.rows))]
    out = os.path.join(data, "lean_figures.txt")

    builds = [(args.build, kve)]
    if args.also:
        also = os.path.join(args.also, "app", "KVE")
        if not os.access(also, os.X_OK):
            sys.exit(f"{also} is missing")
        builds.append((args.also, also))

    print(f"{args.rows:,} rows, median of {args.rounds} alternated rounds; MiB = KVE's largest peak resident memory")
    print(f"{'file':<29} {'KVE CPU s':>10} {'lean CPU s':>11} {'KVE wall s':>11} {'lean wall s':>12}"
          f" {'KVE MiB':>8} {'CPU ratio':>10}")
    for name, path in files:
        kve_runs = [[] for _ in builds]
        lean_runs = []
        for _ in range(args.rounds):
            for runs, (_, program) in zip(kve_runs, builds):
                runs.append(kve_run(program, path))
            lean_runs.append(timed([lean, path, out]))
        lw, lc = (statistics.median(r[i] for r in lean_runs) for i in (0, 1))
        for k, runs in enumerate(kve_runs):
            kw, kc = (statistics.median(r[i] for r in runs) for i in (0, 1))
            peak = max(r[2] for r in runs)
            label = name if k == 0 else "  the same, KVE of --also"
            print(f"{label:<29} {kc:>10.3f} {lc:>11.3f} {kw:>11.3f} {lw:>12.3f} {peak:>8.0f} {kc / lc:>10.2f}")

if __name__ == "__main__":
    main()
