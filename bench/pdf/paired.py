#!/usr/bin/env python3
"""Times two shell commands in turn (A B A B ...), after one warm-up run of each, and prints one
tab-separated line: name, median wall and CPU (user + system) seconds of A and of B, the medians
of the pair-by-pair ratios A/B of wall and CPU time, and the peak resident memory (KiB) of the
largest single process of each, from one more run of each under GNU time (a process forked from
this script would count the script's own memory).

    paired.py [--runs N] [--pipe] NAME COMMAND_A COMMAND_B

Pairing keeps the ratio meaningful when other work on the machine speeds up or slows down the
runs; the CPU time counts every process the command waited for. With --pipe, each command's
standard output is a pipe that this script drains and throws away, as a print spooler's next
stage would read it; otherwise it goes to /dev/null.
"""
import argparse
import os
import statistics
import shlex
import subprocess
import sys
import tempfile
import time


def run(command, pipe):
    start = time.monotonic()
    out = subprocess.PIPE if pipe else subprocess.DEVNULL
    child = subprocess.Popen(["sh", "-c", command], stdout=out, stdin=subprocess.DEVNULL)
    if pipe:
        while child.stdout.read(1 << 16):
            pass
        child.stdout.close()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"command failed with status {child.returncode}: {command}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(command, pipe):
    with tempfile.NamedTemporaryFile("r") as report:
        run(f"/usr/bin/time -f %M -o {report.name} sh -c {shlex.quote(command)}", pipe)
        return int(report.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pipe", action="store_true")
    parser.add_argument("name")
    parser.add_argument("command_a")
    parser.add_argument("command_b")
    args = parser.parse_args()
    run(args.command_a, args.pipe)
    run(args.command_b, args.pipe)
    a, b = [], []
    for _ in range(args.runs):
        a.append(run(args.command_a, args.pipe))
        b.append(run(args.command_b, args.pipe))
    median = statistics.median
    fields = [
        median(x[0] for x in a), median(x[1] for x in a),
        median(x[0] for x in b), median(x[1] for x in b),
        median(x[0] / max(y[0], 1e-6) for x, y in zip(a, b)),
        median(x[1] / max(y[1], 1e-6) for x, y in zip(a, b)),
    ]
    peaks = [peak_kib(args.command_a, args.pipe), peak_kib(args.command_b, args.pipe)]
    print("\t".join([args.name] + [f"{f:.4f}" for f in fields] + [str(p) for p in peaks]))


if __name__ == "__main__":
    main()
