#!/usr/bin/env python3
"""The resident memory of a running Wine process, by what it belongs to, from Linux's /proc/PID/smaps:
the program's image, each group of Windows libraries, the Unix libraries behind them, and anonymous
memory (heaps, stacks, pictures, bitmaps). Prints "ws_<side>_<group>_kb=" and the peak ("VmHWM", which
is what Wine reports as the peak working set).
Usage: smaps.py PID SIDE EXE_NAME"""
import re
import sys

GROUPS = [
    ("com", ("ole32.dll", "combase.dll", "rpcrt4.dll", "oleaut32.dll", "sechost.dll")),
    ("gdiplus", ("gdiplus.dll", "windowscodecs.dll")),
    ("comctl32", ("comctl32.dll",)),
    ("network", ("ws2_32.dll", "ws2_32.so", "iphlpapi.dll", "dnsapi.dll", "dnsapi.so", "nsi.dll", "winnsi.dll")),
    ("crypto", ("bcrypt.dll", "bcrypt.so", "libgnutls", "libnettle", "libhogweed", "libgmp", "libtasn1",
                "libunistring", "libp11-kit", "libidn2", "libffi")),
]


def group_of(name, exe):
    if name == exe:
        return "image"
    if not name or name.startswith("[") or name.startswith("sysv"):
        return "anonymous"
    for group, members in GROUPS:
        if any(name == m or name.startswith(m) for m in members):
            return group
    return "other"


def main():
    pid, side, exe = sys.argv[1], sys.argv[2], sys.argv[3].lower()
    sums = {}
    name = None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                    parts = line.split(None, 5)
                    path = parts[5].strip() if len(parts) > 5 else ""
                    name = path.rsplit("/", 1)[-1].lower() if path.startswith("/") else path
                elif line.startswith("Rss:"):
                    g = group_of(name, exe)
                    sums[g] = sums.get(g, 0) + int(line.split()[1])
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    print(f"ws_{side}_peak_kb={line.split()[1]}")
    except OSError:
        return
    for g, kb in sorted(sums.items()):
        print(f"ws_{side}_{g}_kb={kb}")


if __name__ == "__main__":
    main()
