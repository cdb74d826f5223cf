#!/usr/bin/env python3
"""The receipt-printer bridge in the desktop window (run under xvfb-run -a).

A fake network printer (a TCP listener) receives what the app's page sends
through the "talvoraPrinter" handler: the receipt bytes, then the drawer
kick; a printer that is off, a device path outside the printer devices and
a message without bytes come back as clear errors.

Usage: desktop_printer.py TALVORA_POS
Exits 77 (skipped) when DISPLAY is not set.
"""
import os
import socket
import sys
import tempfile
import threading

from desktop_smoke import SKIP, Display, Shell, check, run_journey, wait_for


class FakePrinter:
    """Accepts connections and keeps the bytes of each, in order."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen()
        self.port = self.sock.getsockname()[1]
        self.jobs = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            data = b""
            with conn:
                while chunk := conn.recv(65536):
                    data += chunk
            self.jobs.append(data)


def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set; skipping the desktop printer test")
        return SKIP
    exe = os.path.abspath(sys.argv[1])
    printer = FakePrinter()
    script = """
    const send = (message) => window.webkit.messageHandlers.talvoraPrinter.postMessage(message);
    const b64 = (bytes) => btoa(String.fromCharCode(...bytes));
    const receipt = [0x1b, 0x40, ...new TextEncoder().encode('Corner Shop\\nTOTAL 13.02\\n'), 0x1d, 0x56, 0x42, 0];
    const net = { kind: 'network', host: '127.0.0.1', port: %d };
    return {
      receipt: await send({ target: net, data: b64(receipt) }),
      drawer: await send({ target: net, data: b64([0x1b, 0x70, 0, 25, 250]) }),
      off: await send({ target: { kind: 'network', host: '127.0.0.1', port: %d }, data: b64(receipt) }),
      disk: await send({ target: { kind: 'device', path: '/dev/sda' }, data: b64(receipt) }),
      lpt: await send({ target: { kind: 'device', path: '/dev/usb/lp9' }, data: b64(receipt) }),
      queue: await send({ target: { kind: 'queue', queue: '-oProxy' }, data: b64(receipt) }),
      empty: await send({ target: net, data: '' }),
    };
    """ % (printer.port, closed_port())
    with tempfile.TemporaryDirectory(prefix="talvora-printer-") as folder:
        shell = Shell(exe, folder, os.path.join(folder, "data"), "printer", script, "--start-path", "/login")
        report = shell.report()
        got = report.get("eval") or {}
        check(not report.get("eval_error"), f"the page reaches the handler ({report.get('eval_error')})")
        check(got.get("receipt") == {"ok": True} and got.get("drawer") == {"ok": True}, f"the printer takes both ({got})")
        wait_for(lambda: len(printer.jobs) >= 2, "both jobs at the printer")
        check(printer.jobs[:1] == [b"\x1b@Corner Shop\nTOTAL 13.02\n\x1dVB\x00"], f"the receipt bytes arrive as sent ({printer.jobs})")
        check(printer.jobs[1:2] == [b"\x1bp\x00\x19\xfa"], "the drawer kick arrives after the receipt")
        off = (got.get("off") or {}).get("error", "")
        check(got.get("off", {}).get("ok") is False and "cannot be reached" in off, f"a printer that is off is named ({off})")
        check("Choose a printer device" in (got.get("disk") or {}).get("error", ""), f"a disk is not a printer ({got.get('disk')})")
        check("No printer at /dev/usb/lp9" in (got.get("lpt") or {}).get("error", ""), f"a missing device is named ({got.get('lpt')})")
        check("print queue" in (got.get("queue") or {}).get("error", ""), f"an option is not a queue name ({got.get('queue')})")
        check((got.get("empty") or {}).get("error") == "Nothing to print", f"an empty message is refused ({got.get('empty')})")
        check(len(printer.jobs) == 2, f"nothing else reaches the printer ({len(printer.jobs)} jobs)")
        Display().close_window(shell.window("^Talvora POS$"))
        check(shell.finish() == 0, "the shell ends normally")
    return 0


if __name__ == "__main__":
    run_journey(main)
