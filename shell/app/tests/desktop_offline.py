#!/usr/bin/env python3
"""Selling through an outage in the desktop window (run under xvfb-run -a).

Starts talvora-server with the demo businesses on the port the desktop
build calls (8787) and signs the demo shop's owner in. The terminal opens
once so it keeps its local copy; the service is stopped; in a new start of
the window two products are sold, each printing a provisional receipt, and
the terminal shows "Offline: 2 sales waiting"; the service is started again;
the next start of the terminal syncs, the count goes, and both sales are in
the invoices list with their final numbers, found by their provisional ones.

Usage: desktop_offline.py TALVORA_POS TALVORA_SERVER
Exits 77 (skipped) when DISPLAY is not set or port 8787 is taken.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_smoke as smoke  # noqa: E402
from desktop_sale import HELPERS, PORT, SIGN_IN, SKIP, PASSWORD, port_free  # noqa: E402

LOAD = HELPERS + r"""
await wait(() => buttonWith('Phone Case'), 'the catalogue');
const cached = () => new Promise((done) => {
  const open = indexedDB.open('talvora-pos-offline');
  open.onsuccess = () => {
    const request = open.result.transaction('cache').objectStore('cache').getAll();
    request.onsuccess = () => done(request.result.length > 0 && request.result[0].products.length > 0);
    request.onerror = () => done(false);
  };
  open.onerror = () => done(false);
});
const end = Date.now() + 20000;
while (!(await cached()) && Date.now() < end) await new Promise((done) => setTimeout(done, 100));
return { cached: await cached() };
"""

SELL_OFFLINE = HELPERS + r"""
const opened = [];
const open = window.open;
window.open = function (...args) { const w = open.apply(window, args); opened.push(w); return w; };
const sell = async (name) => {
  (await wait(() => buttonWith(name), name + ' card')).click();
  (await wait(() => button('Checkout'), 'Checkout')).click();
  const dialog = await wait(() => document.querySelector('[role=dialog][aria-label="Complete Order"]'), 'the checkout dialog');
  [...dialog.querySelectorAll('label')].find((l) => l.textContent.includes('Credit/Debit Card')).click();
  (await wait(() => [...dialog.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Complete Sale' && !b.disabled), 'Complete Sale')).click();
  await wait(() => !document.body.contains(dialog), 'the dialog to close', 20000);
  const receipt = await wait(() => opened.length && opened[opened.length - 1].document.body && opened[opened.length - 1].document.body.textContent.includes('#') && opened[opened.length - 1], 'the receipt');
  const text = receipt.document.body.textContent;
  return { provisional: text.includes('PROVISIONAL RECEIPT'), number: receipt.document.title.replace(/^Invoice /, '') };
};
await wait(() => buttonWith('Phone Case'), 'the catalogue from the local copy');
const first = await sell('Phone Case');
const second = await sell('Smartphone Lite');
const status = await wait(() => { const s = document.querySelector('[role=status]'); return s && s.textContent.includes('2 sales') && s.textContent; }, 'the waiting count');
return { first, second, status };
"""

SYNC = HELPERS + r"""
await wait(() => [...document.querySelectorAll('h1')].find((h) => h.textContent.includes('Point of Sale')), 'the terminal');
const token = localStorage.getItem('pos_access_token');
const search = async (number) => {
  const list = await (await fetch(api + '/admin/orders?search=' + encodeURIComponent(number), { headers: { Authorization: 'Bearer ' + token } })).json();
  return list.data.map((o) => o.orderNumber);
};
const numbers = %s;
const found = {};
const end = Date.now() + 30000;
while (Date.now() < end) {
  for (const number of numbers) found[number] = await search(number);
  if (numbers.every((n) => found[n].length > 0)) break;
  await new Promise((done) => setTimeout(done, 200));
}
await wait(() => !document.querySelector('[data-testid=offline-status]'), 'the waiting count to go');
return { found };
"""

INVOICES = HELPERS + r"""
await wait(() => %s.every((n) => document.body.textContent.includes(n)), 'both invoice numbers in the list');
return { listed: true };
"""


def main():
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set; skipping the desktop offline test")
        return SKIP
    if not port_free(PORT):
        print(f"port {PORT} is taken; skipping the desktop offline test")
        return SKIP
    exe, server = (os.path.abspath(a) for a in sys.argv[1:3])
    smoke.DEADLINE = 60.0
    with tempfile.TemporaryDirectory() as folder:
        service_dir = os.path.join(folder, "service")
        os.makedirs(service_dir)
        database = os.path.join(service_dir, "talvora.db")
        env = dict(os.environ, TALVORA_DEMO_PASSWORD=PASSWORD)
        subprocess.run([server, "--seed-demo", "--database", database, "--data-dir", service_dir],
                       env=env, check=True, capture_output=True)
        log = open(os.path.join(folder, "server.log"), "w")
        args = [server, "--address", "127.0.0.1", "--port", str(PORT), "--database", database,
                "--data-dir", service_dir, "--log-level", "warn"]
        service = subprocess.Popen(args, stdout=log, stderr=log)
        data_dir = os.path.join(folder, "desktop")

        def run(name, script, path):
            shell = smoke.Shell(exe, folder, data_dir, name, script, "--start-path", path, "--exit-after-report")
            report = shell.report()
            smoke.check(not report.get("eval_error"), f"{name} runs in the window ({report.get('eval_error')})")
            shell.finish()
            return report.get("eval") or {}

        try:
            smoke.wait_for(lambda: not port_free(PORT), "the service")
            smoke.check(run("sign-in", SIGN_IN, "/login") == {"role": "admin"}, "the owner signs in")
            smoke.check(run("load", LOAD, "/admin/pos") == {"cached": True}, "the terminal keeps its local copy")

            service.terminate()
            service.wait(timeout=20)
            sold = run("offline", SELL_OFFLINE, "/admin/pos")
            print(sold, flush=True)
            numbers = [sold.get("first", {}).get("number"), sold.get("second", {}).get("number")]
            smoke.check(all(sold.get(k, {}).get("provisional") for k in ("first", "second")),
                        "both receipts are marked provisional")
            smoke.check(all(numbers) and len(set(numbers)) == 2, f"each has its own provisional number ({numbers})")
            smoke.check("Offline: 2 sales waiting" in sold.get("status", ""), f"the count shows ({sold.get('status')})")

            service = subprocess.Popen(args, stdout=log, stderr=log)
            smoke.wait_for(lambda: not port_free(PORT), "the service again")
            synced = run("sync", SYNC % repr(numbers).replace("'", '"'), "/admin/pos").get("found", {})
            print(synced, flush=True)
            finals = [synced.get(n) or [] for n in numbers]
            smoke.check(all(len(f) == 1 and f[0].startswith("INV-") for f in finals),
                        f"each sale is booked once, found by its provisional number ({synced})")
            if all(len(f) == 1 for f in finals):
                listed = run("invoices", INVOICES % repr([f[0] for f in finals]).replace("'", '"'), "/admin/orders")
                smoke.check(listed == {"listed": True}, "both sales are in the invoices list with their final numbers")
        finally:
            service.terminate()
            service.wait(timeout=20)
            log.close()
    return 0


if __name__ == "__main__":
    smoke.run_journey(main)
