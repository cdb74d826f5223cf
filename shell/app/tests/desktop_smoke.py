#!/usr/bin/env python3
"""Smoke test of talvora-pos on a real X display (run under xvfb-run -a).

Starts the shell several times with a throw-away data folder and checks what
a user would see: the window's size and minimum size, a painted start page,
local storage surviving a restart, a route answered by the start page, a
document window printed through the system print dialog, and closing the
main window ending the process. Uses the shell's --test-report hook, and
xdotool, xwininfo and ImageMagick to look at the windows.

Usage: desktop_smoke.py TALVORA_POS TALVORA_POS_WITHOUT_START_PAGE
Exits 77 (skipped) when DISPLAY is not set.
"""
import ctypes
import ctypes.util
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import uuid

SKIP = 77
DEADLINE = 20.0  # seconds any one awaited event may take

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(probe, what):
    """The first truthy probe() result; fails the run after DEADLINE."""
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    raise TimeoutError("gave up waiting for " + what)


def settled(probe, good):
    """The first probe() result that is good, or the last one seen after DEADLINE."""
    end = time.monotonic() + DEADLINE
    value = probe()
    while not good(value) and time.monotonic() < end:
        time.sleep(0.1)
        value = probe()
    return value


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def windows(pid, title):
    return run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", title).split()


def size(window):
    info = run("xwininfo", "-id", window)
    w = re.search(r"Width: (\d+)", info)
    h = re.search(r"Height: (\d+)", info)
    return (int(w.group(1)), int(h.group(1))) if w and h else None


def transient_for(window):
    found = re.search(r"window id # (0x[0-9a-f]+)", run("xprop", "-id", window, "WM_TRANSIENT_FOR"))
    return int(found.group(1), 16) if found else None


def distinct_colours(window, folder):
    shot = os.path.join(folder, "shot.png")
    subprocess.run(["import", "-window", window, shot], check=True)
    return int(run("identify", "-format", "%k", shot) or 0)


class Display:
    """Sends WM_DELETE_WINDOW, as a window manager does when the user closes a window."""

    def __init__(self):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)

    def close_window(self, window):
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

        event = (ctypes.c_long * 24)()  # XEvent
        message = ClientMessage.from_buffer(event)
        message.type = 33  # ClientMessage
        message.window = int(window)
        message.message_type = self.x11.XInternAtom(self.display, b"WM_PROTOCOLS", False)
        message.format = 32
        message.l[0] = self.x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", False)
        message.l[1] = 0  # CurrentTime
        self.x11.XSendEvent(self.display, int(window), False, 0, ctypes.byref(event))
        self.x11.XFlush(self.display)


class Shell:
    """One talvora-pos process with the test hook armed."""

    started = []

    def __init__(self, exe, folder, data_dir, name, script, *extra):
        self.report_path = os.path.join(folder, name + ".json")
        self.log = open(os.path.join(folder, name + ".log"), "w")
        self.proc = subprocess.Popen(
            [exe, "--data-dir", data_dir, "--test-report", self.report_path, "--test-eval", script, *extra],
            stdout=self.log, stderr=subprocess.STDOUT, cwd=folder)
        Shell.started.append(self.proc)

    def report(self):
        def read():
            try:
                with open(self.report_path) as f:
                    line = f.readline()
                return json.loads(line) if line.endswith("\n") else None
            except FileNotFoundError:
                return None
        return wait_for(read, "the test report")

    def window(self, title):
        return wait_for(lambda: windows(self.proc.pid, title), "window " + title)[0]

    def finish(self):
        try:
            return self.proc.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
        finally:
            self.log.close()


def stop_shells():
    """Kills every shell a run started that is still running."""
    for proc in Shell.started:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def run_journey(main):
    """Exits with `main()`'s status (SKIP to skip), 1 when a check or a wait failed,
    after ending every shell the run started."""
    try:
        status = main()
        if status == 0 and failures:
            print(f"{len(failures)} check(s) failed")
            status = 1
    except TimeoutError as error:
        print("FAIL", error)
        status = 1
    finally:
        stop_shells()
    sys.exit(status)


def main():
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set; skipping the desktop smoke test")
        return SKIP
    exe, no_start_page = (os.path.abspath(a) for a in sys.argv[1:3])
    x = Display()
    token = uuid.uuid4().hex

    with tempfile.TemporaryDirectory(prefix="talvora-smoke-") as folder:
        data_dir = os.path.join(folder, "data")

        # First start: the window, its limits, a painted start page; then the user closes it.
        shell = Shell(exe, folder, data_dir, "first", f"""
            localStorage.setItem("talvora.smoke", "{token}");
            return {{ root: !!document.querySelector("#root"), secure: window.isSecureContext }};""")
        report = shell.report()
        check(report["title"] == "Talvora POS", f"start page title is Talvora POS (got {report['title']!r})")
        check(report["eval"] == {"root": True, "secure": True}, f"start page has #root in a secure context ({report['eval']})")
        main_window = shell.window("^Talvora POS$")
        check(size(main_window) == (1280, 800), f"window opens at 1280x800 (got {size(main_window)})")
        check("Icon (32 x 32)" in run("xprop", "-id", main_window, "_NET_WM_ICON"), "window carries the 32x32 default icon")
        colours = settled(lambda: distinct_colours(main_window, folder), lambda n: n > 8)
        check(colours > 8, f"window shows a painted page, not a blank area ({colours} colours)")
        subprocess.run(["xdotool", "windowsize", main_window, "800", "600"], check=True)
        # Without a window manager the X server applies the request; the shell must answer it with its minimum.
        held = lambda s: s is not None and s != (1280, 800) and s[0] >= 1024 and s[1] >= 700
        shrunk = settled(lambda: size(main_window), held)
        check(held(shrunk), f"resize to 800x600 is answered with 1024x700 or more (got {shrunk})")
        x.close_window(main_window)
        check(shell.finish() == 0, "closing the window ends the process with status 0")

        # Restart on a route (a public one, so the signed-out interface stays on it), with a document window open when the main window closes.
        shell = Shell(exe, folder, data_dir, "restart", """
            const receipt = window.open("", "_blank", "width=400,height=500");
            receipt.document.write("<title>Talvora receipt</title><p>Receipt 1</p>");
            receipt.document.close();
            const type = async (url) => (await fetch(url)).headers.get("content-type");
            const sheet = document.querySelector("link[rel=stylesheet]");
            return { stored: localStorage.getItem("talvora.smoke"), path: location.pathname,
                     root: !!document.querySelector("#root"),
                     types: [sheet && await type(sheet.href), await type("/admin/pos")] };""",
                      "--start-path", "/forgot-password")
        report = shell.report()
        check(report["eval"]["stored"] == token, "local storage survives a restart")
        check(report["uri"] == "talvora://app/forgot-password" and report["eval"]["path"] == "/forgot-password"
              and report["eval"]["root"], f"a route is answered by the start page ({report['uri']}, {report['eval']})")
        check(report["eval"]["types"] == ["text/css", "text/html"],
              f"fetch() sees the asset's type: a style sheet, a route's start page ({report['eval']['types']})")
        shell.window("^Talvora receipt$")
        x.close_window(shell.window("^Talvora POS$"))
        check(shell.finish() == 0, "closing the main window ends the process although a document window is open")

        # Print from a document window that closes itself right after print(), as printed documents do;
        # the dialog's "Print to File" writes output.pdf into the shell's working folder.
        shell = Shell(exe, folder, data_dir, "print", """
            const receipt = window.open("", "_blank", "width=400,height=500");
            receipt.document.write("<title>Talvora receipt</title><h1>Receipt 2</h1>");
            receipt.document.close();
            receipt.print();
            receipt.close();
            return "printed";""")
        dialog = shell.window("^Print$")
        others = [w for w in windows(shell.proc.pid, ".") if w != dialog]
        documents = [w for w in others if size(w) == (400, 500)]
        check(len(others) == 2 and len(documents) == 1, f"main and document window are open during printing ({others})")
        check(bool(documents) and transient_for(dialog) == int(documents[0]),
              "the print dialog belongs to the document window that called print()")
        subprocess.run(["xdotool", "windowfocus", "--sync", dialog], capture_output=True)
        for key in ("Down", "Return"):  # choose "Print to File", then print
            subprocess.run(["xdotool", "key", "--window", dialog, key], check=True)
        report = shell.report()
        check(report["eval"] == "printed", "print() returns once the dialog is answered")
        pdf = os.path.join(folder, "output.pdf")
        wait_for(lambda: windows(shell.proc.pid, ".") == [w for w in others if w not in documents],
                 "the document window to close itself")
        with open(pdf, "rb") as f:
            printed = f.read()
        check(printed.startswith(b"%PDF") and (b"/Type /Page" in printed or b"/Type/Page" in printed),
              f"the document was printed before its window closed ({len(printed)} bytes)")
        x.close_window(shell.window("^Talvora POS$"))
        check(shell.finish() == 0, "the shell ends normally after printing")

        # A table without start page: the request fails, naming the path.
        shell = Shell(no_start_page, folder, data_dir, "missing", "return 0;",
                      "--start-path", "/admin/settings", "--exit-after-report")
        report = shell.report()
        check("/admin/settings" in (report["load_error"] or ""),
              f"a table without start page fails the request naming the path ({report['load_error']!r})")
        check(shell.finish() == 0, "the shell over that table still runs and ends normally")

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    try:
        status = main()
    finally:
        stop_shells()
    sys.exit(status)
