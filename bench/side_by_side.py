"""What the side-by-side benchmarks share: the times and peak memory of a
program's run, and an unattended KVE run with a HOME and runtime folder of
its own, never the user's."""
import os
import subprocess
import sys
import tempfile
import time


def timed(argv, env=None):
    """Wall s, CPU s (user + system) and peak MiB of a program that must
    succeed."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{argv[0]} failed ({code}): {err}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def kve_run(kve, path, switches=()):
    """Wall s, CPU s and peak MiB of `KVE /F<path> [switches] /S /L<dir> /X`,
    which must write its report."""
    with tempfile.TemporaryDirectory(prefix="kve-bench-") as home:
        runtime = os.path.join(home, "runtime")
        logs = os.path.join(home, "log")
        os.mkdir(runtime, 0o700)
        os.mkdir(logs)
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime, "TZ": "UTC",
               "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_HOME": os.path.join(home, ".local/share"),
               "XDG_CACHE_HOME": os.path.join(home, ".cache")}
        figures = timed([kve, "/F" + path, *switches, "/S", "/L" + logs, "/X"], env)
        if not os.listdir(logs):
            sys.exit(f"KVE wrote no report of {path}")
        return figures
