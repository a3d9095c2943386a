#!/usr/bin/env python3
"""Prints the benchmark table from the key=value lines that bench/run.sh gathered."""
import sys


def main():
    path = sys.argv[1]
    quick = "--quick" in sys.argv[2:]
    v = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if "=" in line:
                k, _, x = line.partition("=")
                v[k.strip()] = x.strip()

    def num(k):
        try:
            return float(v[k])
        except (KeyError, ValueError):
            return None

    rows = []

    def row(figure, measured, baseline, ratio_text, target, met):
        rows.append((figure, measured, baseline, ratio_text, target,
                     "-" if met is None else ("yes" if met else "MISSED")))

    na_popup = "n/a (popup not built)"

    # 1. start to visible
    a, b = num("startup_ours_ms"), num("startup_base_ms")
    if a and b and a > 0 and b > 0:
        r = num("startup_ratio") or a / b
        row("1 start to visible (Nudgebox.exe /start, host Benefit)", f"{a:.1f} ms", f"{b:.1f} ms baseline program",
            f"{r:.2f} x", "<= 1.10 x", r <= 1.10)
    else:
        row("1 start to visible (Nudgebox.exe /start, host Benefit)", na_popup, fmt(b, "ms"), "-", "<= 1.10 x", None)

    # 2. skin build, markup parser
    if "skin_total_us" in v:
        t, bb = num("skin_total_us"), num("skin_base_us")
        parts = ", ".join(f"{label} {num('skin_' + p + '_us'):.0f}"
                          for p, label in (("parse", "parse"), ("build", "build"),
                                           ("first_paint", "first layout and paint"))
                          if num("skin_" + p + "_us") is not None)
        row("2 skin build in process: " + parts + " us", f"{t:.0f} us",
            f"{bb:.0f} us decode+present of one picture" if bb else "-",
            f"{t / bb:.2f} x" if bb else "-", "<= 3.00 x", (t / bb <= 3.0) if bb else None)
    else:
        row("2 skin build in process (parse, build, layout, paint)", v.get("skin_status", na_popup), "-", "-",
            "(figure)", None)
    for scale in ("150", "200"):
        t, bb = num(f"skin_total_{scale}_us"), num("skin_total_us")
        if t and bb:
            row(f"2 the same moved to a {scale} % display (DPI change: fonts, pictures, layout)", f"{t:.0f} us",
                f"{bb:.0f} us at 100 %", f"{t / bb:.2f} x", "(figure)", None)
    a, b, size = num("markup_ours_us"), num("markup_pugixml_us"), num("markup_bytes")
    label = f"2 markup parser, generated skin {size / 1e6:.2f} MB" if size else "2 markup parser"
    if a and b:
        r = 1.0 / num("markup_ratio") if num("markup_ratio") else b / a
        row(label, f"{size / a:.0f} MB/s ({a / 1000:.1f} ms)",
            f"{size / b:.0f} MB/s pugixml {v.get('markup_pugixml_version', '')}", f"{r:.2f} x speed",
            ">= 1.00 x", r >= 1.0)
    elif a:
        row(label, f"{size / a:.0f} MB/s", "n/a (pugixml not built)", "-", ">= 1.00 x", None)
    else:
        row(label, v.get("markup_error", "n/a"), "-", "-", ">= 1.00 x", None)

    # 3. ZIP
    a, b = num("zip_ours_us"), num("zip_zlib_us")
    members = num("zip_members")
    label = f"3 ZIP extraction, {int(members or 0)} members of {v.get('zip_archive', '?')}"
    if a and b:
        r = 1.0 / num("zip_ratio") if num("zip_ratio") else b / a
        row(label, f"{a:.1f} us", f"{b:.1f} us zlib raw inflate", f"{r:.2f} x speed", ">= 0.95 x", r >= 0.95)
    else:
        row(label, v.get("zip_error", "n/a"), "-", "-", ">= 0.95 x", None)

    # 4. repaint, alpha repair
    if "repaint_us" in v:
        a, b = num("repaint_us"), num("repaint_base_us")
        row("4 full per-pixel-alpha repaint of the popup", f"{a:.0f} us",
            f"{b:.0f} us UpdateLayeredWindow alone" if b else "-", f"{a / b:.2f} x" if b else "-", "(figure)", None)
    else:
        row("4 full per-pixel-alpha repaint of the popup", v.get("skin_status", na_popup), "-", "-", "(figure)",
            None)
    a, b, px = num("alpha_repair_us"), num("alpha_memcpy_us"), num("alpha_pixels")
    if a and b:
        r = num("alpha_ratio") or a / b
        row(f"4 alpha repair pass, {int(px)} pixels", f"{a:.1f} us", f"{b:.1f} us memcpy", f"{r:.2f} x time",
            "<= 2.00 x", r <= 2.0)
    else:
        row("4 alpha repair pass", v.get("alpha_error", "n/a"), "-", "-", "<= 2.00 x", None)

    # 5. idle, size, working set
    secs = num("idle_seconds") or 10
    a, b = num("idle_ours_cpu_ms"), num("idle_base_cpu_ms")
    if a is not None and a >= 0:
        rounds = int(num("idle_rounds") or 1)
        row(f"5 idle CPU of the waiting popup over {secs:.0f} s (median of {rounds})", f"{a:.1f} ms",
            fmt(b, "ms baseline program"),
            "-", "< 20 ms" + (" (over 10 s)" if secs != 10 else ""), a < 20 * secs / 10)
    else:
        row(f"5 idle CPU of the waiting popup over {secs:.0f} s", na_popup, fmt(b, "ms baseline program"), "-",
            "< 20 ms", None)
    t = num("idle_timer_messages")
    if t is not None and t >= 0:
        row(f"5 timer messages to the shown popup's thread over {num('idle_timer_seconds'):.1f} s (in process)",
            f"{int(t)}", "-", "-", "0", t == 0)
    size = num("exe_bytes")
    if size:
        mb = size / (1024 * 1024)
        kind = v.get("exe_kind", "?")
        row(f"5 stripped Nudgebox.exe ({kind})", f"{mb:.2f} MB ({int(size)} bytes)", "-", "-", "<= 1.5 MB",
            mb <= 1.5 if kind == "i686" else None)
    a, b = num("ws_ours_peak_mb"), num("ws_base_peak_mb")
    if a and b and a > 0 and b > 0:
        row(f"5 peak working set (median of {int(num('idle_rounds') or 1)})", f"{a:.1f} MB",
            f"{b:.1f} MB baseline program", f"+{a - b:.1f} MB",
            "<= +4 MB", a - b <= 4.0)
    else:
        row("5 peak working set", na_popup, fmt(b, "MB baseline program"), "-", "<= +4 MB", None)

    heads = ("Figure", "Measured", "Against", "Ratio", "Target", "Met")
    widths = [max(len(str(r[i])) for r in rows + [heads]) for i in range(len(heads))]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    print(line(heads))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    notes = [f"{k}: {x}" for k, x in v.items() if k in ("note", "startup_failures") and x not in ("0",)]
    if num("zip_open_find_us") is not None and num("zip_crc32_us") is not None:
        notes.append(f"ZIP profile: of the reader's time, opening the archive and finding every member take "
                     f"{num('zip_open_find_us'):.1f} us and the CRC-32 check of the output (which raw inflate "
                     f"does not do) {num('zip_crc32_us'):.1f} us")
    mc, mo = num("markup_convert_us"), num("markup_ours_us")
    if mc and mo:
        notes.append(f"markup profile: of the parser's {mo:.0f} us, the UTF-8 to UTF-16 conversion of the "
                     f"document (MultiByteToWideChar; the skin's text is UTF-16 once loaded) takes {mc:.0f} us")
    la, lb = num("libs_startup_ours_ms"), num("libs_startup_base_ms")
    if la and lb:
        notes.append(f"start-up profile: the baseline with Nudgebox.exe's system libraries loaded first "
                     f"({v.get('imports', '').strip()}) starts in {la:.1f} ms against {lb:.1f} ms "
                     f"({num('libs_startup_ratio') or la / lb:.2f} x)")
    sk = num("ws_skin_first_mb")
    if sk is not None:
        notes.append(f"working-set profile: the popup's window, built and shown once in a process that had "
                     f"none (GDI+ start-up, fonts, pictures, the off-screen image), adds {sk:.1f} MB")
    wa, wb = num("libs_ws_ours_peak_mb"), num("libs_ws_base_peak_mb")
    if wa and wb and wa > 0 and wb > 0:
        notes.append(f"working-set profile: the same libraries alone raise the baseline's peak from {wb:.1f} MB "
                     f"to {wa:.1f} MB (+{wa - wb:.1f} MB)")
    phases = [("process start", "process"), ("configuration", "configuration"), ("decision", "decision"),
              ("COM and the window class", "window"),
              ("the window's creation with the skin build and the \"1002\" report's start", "skin"),
              ("first frame", "frame")]
    fp, sh = num("skin_first_paint_us"), num("skin_show_us")
    if fp and sh is not None:
        notes.append(f"skin-build profile: of the first layout and paint's {fp:.0f} us, the show (first layout, "
                     f"pictures decoded, frame composed and presented before the window maps, the map itself) "
                     f"takes {sh:.0f} us and the first WM_PAINT after it {fp - sh:.0f} us")
    if num("launch_total_ms") is not None:
        notes.append("start-up profile by phase (bench_launch, median of " + str(int(num("launch_runs") or 0)) +
                     " runs): " + ", ".join(f"{label} {num('launch_' + key + '_ms'):.1f} ms" for label, key in phases
                                           if num("launch_" + key + "_ms") is not None) +
                     f"; creation to first frame {num('launch_total_ms'):.1f} ms")
    owners = [("image", "the program's image"), ("com", "COM (ole32, combase, rpcrt4, oleaut32)"),
              ("gdiplus", "GDI+"), ("comctl32", "common controls"),
              ("network", "Winsock, IP helper, DNS"), ("crypto", "BCrypt and its TLS libraries"),
              ("other", "other libraries (Wine, X11, system DLLs)"), ("anonymous", "anonymous (heaps, stacks, bitmaps)")]
    if num("ws_ours_peak_kb") and num("ws_base_peak_kb"):
        cells = []
        for key, label in owners:
            a, b = num(f"ws_ours_{key}_kb") or 0, num(f"ws_base_{key}_kb") or 0
            if a or b:
                cells.append(f"{label} {a / 1024:.1f} against {b / 1024:.1f}")
        notes.append("working-set profile by owner (resident MB, Nudgebox.exe waiting against the baseline shown, "
                     "from /proc/PID/smaps): " + "; ".join(cells) +
                     f"; peak {num('ws_ours_peak_kb') / 1024:.1f} against {num('ws_base_peak_kb') / 1024:.1f}")
    if quick:
        notes.append("quick mode: few repetitions, a smoke test; the figures are not the published ones")
    for n in notes:
        print("note: " + n)


def fmt(x, unit):
    return "-" if x is None or x < 0 else f"{x:.1f} {unit}"


if __name__ == "__main__":
    main()
