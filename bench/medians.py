#!/usr/bin/env python3
"""The median of each key of repeated "key=value" lines. Usage: medians.py FILE"""
import statistics
import sys

values = {}
with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
    for line in f:
        key, _, text = line.strip().partition("=")
        try:
            values.setdefault(key, []).append(float(text))
        except ValueError:
            pass
for key, xs in values.items():
    print(f"{key}={statistics.median(xs):.3f}")
print(f"launch_runs={max((len(xs) for xs in values.values()), default=0)}")
