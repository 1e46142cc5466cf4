#!/usr/bin/env python3
"""Writes the PDF carried by a job stream (between the ticket and the trailer) to a file."""
import sys

stream = open(sys.argv[1], "rb").read()
start = stream.find(b"%PDF-")
end = stream.rfind(b"\x1b%-12345X")
if start < 0 or end < start:
    sys.exit("no PDF in the job stream")
open(sys.argv[2], "wb").write(stream[start:end])
