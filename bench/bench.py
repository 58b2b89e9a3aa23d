#!/usr/bin/env python3
"""Times the tools against cat and mawk on one generated CDF export, in one run.

Usage: bench/bench.py [--size MB] [--runs N] [--build DIR] [--note-size MiB]
                      [--instructions]

Builds the programs, their drivers and the generator (Release, in DIR,
default build), writes a SIZE MB export (default 200) to DIR/bench-SIZE.cdf
unless it is there, and prints which kernel the programs run and a table:
job, median seconds of N rounds (default 10), MB/s, time as a multiple of
cat, and peak RSS (from GNU time, Debian: time) on that file and on a 1 MB
file. Every round runs every job once, in turn, so that the noise of a shared
machine falls on all of them alike. The jobs come from each tool's
bench.jobs; the one marked there runs once more with each of the slower
kernels, through the tool's driver.
A second table times a run on a one-record file, and a last line gives the
time and peak RSS of vcardroll on a file of one contact whose note runs over
NOTE MiB of continuation lines (--note-size, default 1024: 1 GiB), written
to DIR/note-NOTE.cdf unless it is there.

With --instructions it counts instead, under valgrind's callgrind, the
instructions that each job runs per input byte: a figure that a busy machine
doesn't change, for telling apart two versions of the code whose times lie
within the noise.
"""

import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EMAIL_AWK = '$4 != "" { printf "%s <%s>\\r\\n", $2, $4 }'


def tools():
    """The programs, in the order of their case tables."""
    return sorted(name[: -len(".cases")] for name in os.listdir(os.path.join(ROOT, "tests", "cli"))
                  if name.endswith(".cases"))


def tool_jobs():
    """(tool, job name, arguments after the input, marked) from each tool's bench.jobs."""
    for tool in tools():
        path = os.path.join(ROOT, tool, "bench.jobs")
        if not os.path.exists(path):
            continue
        for line in open(path, encoding="utf-8"):
            if not line.strip() or line.startswith("#"):
                continue
            name, _, arguments = line.partition(":")
            marked = name.startswith("* ")
            yield tool, name.removeprefix("* ").strip(), shlex.split(arguments), marked


def jobs(build, path, kernels):
    """The rows: a name and a command; and the name of the marked job."""
    rows = [("cat", ["cat", path])]
    marked = None
    slower = []
    for tool, name, arguments, is_marked in tool_jobs():
        label = f"{tool} {name}"
        rows.append((label, [os.path.join(build, tool, tool), path] + arguments))
        if is_marked:
            marked = label
            driver = os.path.join(build, tool, f"{tool}_driver")
            slower = [(f"{label}, {kernel} kernel", [driver, str(64 * 1024), kernel, tool, path] + arguments)
                      for kernel in kernels]
    rows += slower
    if shutil.which("mawk"):
        rows.append(("mawk e-mail list", ["mawk", "-F", '","', EMAIL_AWK, path]))
    return rows, marked


def seconds(command):
    """Wall seconds of one run, output to /dev/null."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        subprocess.run(command, stdout=null, stderr=null)
        return time.perf_counter() - start


def peak_rss_kib(command):
    # GNU time forks a small process of its own, so the figure is the
    # program's; a child of this script would count the script's memory.
    if not os.path.exists("/usr/bin/time"):
        return "n/a"
    with tempfile.NamedTemporaryFile(mode="r") as out:
        subprocess.run(["/usr/bin/time", "-o", out.name, "-f", "%M"] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(out.read().split()[-1])


def rounds(rows, runs):
    """Median seconds of each row, every round running every row in turn."""
    times = {name: [] for name, _ in rows}
    for _ in range(runs + 1):
        for name, command in rows:
            times[name].append(seconds(command))
    # The first round warms the caches.
    return {name: statistics.median(values[1:]) for name, values in times.items()}


def instructions_per_byte(command, size):
    """Instructions per input byte of one run under callgrind."""
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    collected = [line for line in done.stderr.splitlines() if "Collected" in line]
    return int(collected[-1].split()[-1]) / size


def generate(build, megabytes):
    path = os.path.join(build, f"bench-{megabytes}.cdf")
    if not os.path.exists(path):
        with open(path + ".tmp", "wb") as out:
            subprocess.run([os.path.join(build, "bench", "gen_cdf"), str(megabytes)], stdout=out, check=True)
        os.replace(path + ".tmp", path)
    return path


def generate_long_note(build, mebibytes):
    """A file of one contact whose note, which ends with its quote, runs over
    `mebibytes` MiB of continuation lines, and a second contact behind it."""
    path = os.path.join(build, f"note-{mebibytes}.cdf")
    if not os.path.exists(path):
        line = b"a" * 72 + b"\r\n"
        block = line * (1 << 14)
        with open(path + ".tmp", "wb") as out:
            out.write(b'D,"1","Anna Meyer","+49 936/6459938","a long note\r\n')
            for _ in range(-(-mebibytes * 1024 * 1024 // len(block))):
                out.write(block)
            out.write(b'its end"\r\nD,"2","Bernd Kraus","","a short note"\r\n')
        os.replace(path + ".tmp", path)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", type=int, default=200, help="size of the export in MB")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--note-size", type=int, default=1024, help="size of the long note in MiB")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions per input byte under callgrind instead of timing")
    options = parser.parse_args()
    build = os.path.abspath(options.build)

    # The drivers of the slower kernels are test targets, so the build has tests.
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    targets = ["gen_cdf"] + [target for name in tools() for target in (name, f"{name}_driver")]
    subprocess.run(["cmake", "--build", build, "--target"] + targets, check=True, stdout=subprocess.DEVNULL)
    big = generate(build, options.size)
    if options.instructions:
        size = os.path.getsize(big)
        print(f"input: {big}, {size / 1e6:.0f} MB; instructions per input byte")
        print()
        for name, command in jobs(build, big, [])[0]:
            if name != "cat" and not name.startswith("mawk"):
                print(f"| {name:<36} | {instructions_per_byte(command, size):5.2f} |")
        return 0
    small = generate(build, 1)
    size_mb = os.path.getsize(big) / 1e6
    first = tools()[0]
    best = subprocess.run([os.path.join(build, first, f"{first}_driver"), "--best-kernel"], check=True,
                          capture_output=True, text=True).stdout.strip()
    # The kernels of the same machine that are slower than its best.
    slower = {"avx2": ["sse2", "plain"], "sse2": ["plain"], "neon": ["plain"], "plain": []}[best]

    print(f"input: {big}, {size_mb:.0f} MB; kernel: {best}; median of {options.runs} rounds")
    print()
    print(f"| {'job':<36} | {'seconds':>7} | {'MB/s':>6} | {'x cat':>5} | {'RSS KiB':>7} | {'RSS KiB, 1 MB':>13} |")
    print(f"|{'-' * 38}|{'-' * 9}|{'-' * 8}|{'-' * 7}|{'-' * 9}|{'-' * 15}|")
    rows, marked = jobs(build, big, slower)
    medians = rounds(rows, options.runs)
    cat_seconds = medians["cat"]
    for name, command in rows:
        median = medians[name]
        small_command = [small if part == big else part for part in command]
        print(f"| {name:<36} | {median:7.3f} | {size_mb / median:6.0f} | {median / cat_seconds:5.1f} |"
              f" {peak_rss_kib(command):7} | {peak_rss_kib(small_command):13} |")
    if "mawk e-mail list" in medians and marked:
        print()
        print(f"mawk e-mail list / {marked}: {medians['mawk e-mail list'] / medians[marked]:.1f}")

    with tempfile.TemporaryDirectory() as folder:
        one = os.path.join(folder, "one.cdf")
        with open(one, "wb") as f:
            f.write(b'D,"1","Anna Meyer","+49 936/6459938","anna.meyer12@example.com","Work","a note"\r\n')
        print()
        print(f"one-record file, median of {options.runs * 20} rounds:")
        print()
        print(f"| {'job':<36} | {'ms':>7} | {'x cat':>5} |")
        print(f"|{'-' * 38}|{'-' * 9}|{'-' * 7}|")
        rows = [row for row in jobs(build, one, [])[0] if not row[0].startswith("mawk")]
        medians = rounds(rows, options.runs * 20)
        for name, _ in rows:
            print(f"| {name:<36} | {medians[name] * 1000:7.2f} | {medians[name] / medians['cat']:5.1f} |")

    note = generate_long_note(build, options.note_size)
    command = [os.path.join(build, "vcardroll", "vcardroll"), "--name", "2", "--note", "last", note]
    print()
    print(f"vcardroll --name 2 --note last on one contact whose note runs over {options.note_size} MiB"
          f" ({os.path.getsize(note) / 2**20:.0f} MiB file): {seconds(command):.3f} s,"
          f" {peak_rss_kib(command)} KiB RSS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
