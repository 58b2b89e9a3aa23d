#!/usr/bin/env python3
"""Times the tools against cat and mawk on one generated CDF export, in one run.

Usage: bench/bench.py [--size MB] [--runs N] [--build DIR]

Builds the programs and the generator (Release, in DIR, default build),
writes a SIZE MB export (default 200) to DIR/bench-SIZE.cdf unless it is
there, and prints a table: job, median seconds of N runs (default 5), MB/s,
time as a multiple of cat, and peak RSS on that file and on a 1 MB file. A
second table times a run on a one-record file. Times come from hyperfine
where it is installed, else from the script's own loop; peak RSS comes from
GNU time (Debian: time).
"""

import argparse
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def jobs(build, path):
    tool = lambda name: os.path.join(build, name, name)
    email_awk = '$4 != "" { printf "%s <%s>\\r\\n", $2, $4 }'
    rows = [
        ("cat", ["cat", path]),
        ("mailroll e-mail list", [tool("mailroll"), path, "2", "4", "0", "0", ""]),
        ("mailroll phone and e-mail lists", [tool("mailroll"), path, "2", "4", "3", "0", ""]),
        ("mailroll category list", [tool("mailroll"), path, "2", "4", "0", "5", "Work"]),
        ("dialroll, three priorities", [tool("dialroll"), path, "2", "3", "4", "5"]),
        ("cardroll, four fields", [tool("cardroll"), path, "+p", "2", "3", "4", "5"]),
    ]
    if shutil.which("mawk"):
        rows.append(("mawk e-mail list", ["mawk", "-F", '","', email_awk, path]))
    if shutil.which("perl"):
        perl = 'my @f = split /","/; print "$f[1] <$f[3]>\\r\\n" if $f[3] ne ""'
        rows.append(("perl e-mail list", ["perl", "-ne", perl, path]))
    return rows


def peak_rss_kib(command):
    # GNU time forks a small process of its own, so the figure is the
    # program's; a child of this script would count the script's memory.
    if not os.path.exists("/usr/bin/time"):
        return "n/a"
    with tempfile.NamedTemporaryFile(mode="r") as out:
        subprocess.run(["/usr/bin/time", "-o", out.name, "-f", "%M"] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(out.read().split()[-1])


def median_seconds(command, runs):
    if shutil.which("hyperfine"):
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            subprocess.run(["hyperfine", "--style", "none", "-N", "--warmup", "1", "--runs", str(runs),
                            "--export-json", out.name, shlex.join(command)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return json.load(open(out.name))["results"][0]["median"]
    times = []
    with open(os.devnull, "wb") as null:
        subprocess.run(command, stdout=null, stderr=null)
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run(command, stdout=null, stderr=null)
            times.append(time.perf_counter() - start)
    return statistics.median(times)


def generate(build, megabytes):
    path = os.path.join(build, f"bench-{megabytes}.cdf")
    if not os.path.exists(path):
        with open(path + ".tmp", "wb") as out:
            subprocess.run([os.path.join(build, "bench", "gen_cdf"), str(megabytes)], stdout=out, check=True)
        os.replace(path + ".tmp", path)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", type=int, default=200, help="size of the export in MB")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    options = parser.parse_args()
    build = os.path.abspath(options.build)

    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "gen_cdf", "mailroll", "dialroll", "cardroll"],
                   check=True, stdout=subprocess.DEVNULL)
    big = generate(build, options.size)
    small = generate(build, 1)
    size_mb = os.path.getsize(big) / 1e6

    print(f"input: {big}, {size_mb:.0f} MB; median of {options.runs} runs"
          f" ({'hyperfine' if shutil.which('hyperfine') else 'own loop'})")
    print()
    print(f"| {'job':<32} | {'seconds':>7} | {'MB/s':>6} | {'x cat':>5} | {'RSS KiB':>7} | {'RSS KiB, 1 MB':>13} |")
    print(f"|{'-' * 34}|{'-' * 9}|{'-' * 8}|{'-' * 7}|{'-' * 9}|{'-' * 15}|")
    cat_seconds = None
    for name, command in jobs(build, big):
        seconds = median_seconds(command, options.runs)
        cat_seconds = cat_seconds or seconds
        small_command = [small if part == big else part for part in command]
        print(f"| {name:<32} | {seconds:7.3f} | {size_mb / seconds:6.0f} | {seconds / cat_seconds:5.1f} |"
              f" {peak_rss_kib(command):7} | {peak_rss_kib(small_command):13} |")

    with tempfile.TemporaryDirectory() as folder:
        one = os.path.join(folder, "one.cdf")
        with open(one, "wb") as f:
            f.write(b'D,"1","Anna Meyer","+49 936/6459938","anna.meyer12@example.com","Work","a note"\r\n')
        print()
        print(f"one-record file, median of {options.runs * 20} runs:")
        print()
        print(f"| {'job':<32} | {'ms':>7} | {'x cat':>5} |")
        print(f"|{'-' * 34}|{'-' * 9}|{'-' * 7}|")
        cat_seconds = None
        for name, command in jobs(build, one)[:6]:
            seconds = median_seconds(command, options.runs * 20)
            cat_seconds = cat_seconds or seconds
            print(f"| {name:<32} | {seconds * 1000:7.2f} | {seconds / cat_seconds:5.1f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
