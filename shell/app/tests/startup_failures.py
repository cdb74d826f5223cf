#!/usr/bin/env python3
"""Start-up failures of talvora-pos: each case runs the shell without a
display and checks its exit status and its one-line message on stderr.

Usage: startup_failures.py TALVORA_POS TALVORA_POS_WITH_BROKEN_TABLE
"""
import os
import subprocess
import sys


def main():
    shell, broken_table = sys.argv[1:3]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND")}
    cases = [
        # (what, command, expected status or None for any failure, text on stderr)
        ("no display to open", [shell], None, "error while running Talvora POS desktop app"),
        ("table a faulty generator wrote", [broken_table], 101,
         "the generated application context failed during creation"),
        ("unknown option", [shell, "--kiosk"], 2, "unknown argument --kiosk"),
    ]
    failed = 0
    for what, command, status, text in cases:
        result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)
        lines = result.stderr.strip().splitlines()
        ok = (result.returncode == status if status is not None else result.returncode != 0) \
            and bool(lines) and text in lines[0]
        print(("ok   " if ok else "FAIL ") + f"{what}: status {result.returncode}, stderr {lines[:1]}")
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
