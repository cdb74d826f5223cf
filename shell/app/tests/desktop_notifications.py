#!/usr/bin/env python3
"""Notifications in the desktop window, on a real X display (run under xvfb-run -a).

On a private session bus with the desktop's notification daemon, the page of
the app's own origin holds the notification permission from the start, is
granted it when it asks, and the notification it shows reaches the daemon
(watched with dbus-monitor); a page of another origin opened in a window of
the shell is refused. Reuses the smoke test's helpers.

Usage: desktop_notifications.py TALVORA_POS
Exits 77 (skipped) when DISPLAY is not set.
"""
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

from desktop_smoke import SKIP, Display, Shell, check, failures, wait_for, windows

DAEMON = "/usr/lib/notification-daemon/notification-daemon"
FOREIGN_PAGE = b"""<!doctype html><title>asking</title><script>
Notification.requestPermission().then((answer) => { document.title = "permission " + answer; });
</script>"""


class ForeignPage(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(FOREIGN_PAGE)))
        self.end_headers()
        self.wfile.write(FOREIGN_PAGE)

    def log_message(self, *args):
        pass


def main(started):
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set; skipping the desktop notification test")
        return SKIP
    exe = os.path.abspath(sys.argv[1])
    for tool in ("dbus-daemon", "dbus-monitor", "dbus-send"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} not found (scripts/install-deps installs it)")
    if not os.path.exists(DAEMON):
        raise SystemExit(f"{DAEMON} not found (scripts/install-deps installs notification-daemon)")

    with tempfile.TemporaryDirectory(prefix="talvora-notify-") as folder:
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True)
        started.append(bus)
        address = bus.stdout.readline().strip()
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address  # for the shell, started by the smoke helper

        seen = os.path.join(folder, "notify.log")
        with open(seen, "w") as out:
            started.append(subprocess.Popen(
                ["dbus-monitor", "--address", address,
                 "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
                stdout=out, stderr=subprocess.STDOUT))
        started.append(subprocess.Popen([DAEMON], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        owned = lambda: "true" in subprocess.run(
            ["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"],
            capture_output=True, text=True).stdout
        wait_for(owned, "the notification daemon on the bus")

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ForeignPage)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        foreign = f"http://127.0.0.1:{server.server_address[1]}/ask"

        shell = Shell(exe, folder, os.path.join(folder, "data"), "notify", f"""
            const before = Notification.permission;
            const asked = await Notification.requestPermission();
            new Notification("Low stock", {{ body: "Milk is running out" }});
            window.open("{foreign}", "_blank", "width=320,height=240");
            return {{ before, asked }};""")
        report = shell.report()
        check(report["eval"] == {"before": "granted", "asked": "granted"},
              f"the app's own page holds the notification permission and is granted it ({report['eval']})")
        shown = wait_for(lambda: "Milk is running out" in open(seen).read(), "the notification on the bus")
        log = open(seen).read()
        check(shown and "Low stock" in log, "the notification reaches the desktop's notification service")
        refused = wait_for(lambda: windows(shell.proc.pid, "^permission "), "the other origin's answer")
        title = subprocess.run(["xdotool", "getwindowname", refused[0]], capture_output=True, text=True).stdout.strip()
        check(title == "permission denied", f"a page of another origin is refused ({title!r})")

        Display().close_window(shell.window("^Talvora POS$"))
        check(shell.finish() == 0, "the shell ends normally")
        server.shutdown()

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    helpers = []
    try:
        status = main(helpers)
    finally:
        for proc in Shell.started + helpers:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    sys.exit(status)
