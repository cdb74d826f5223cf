#!/usr/bin/env python3
"""A sale at the counter in the desktop window (run under xvfb-run -a).

Starts talvora-server with the demo businesses on the loopback port the
desktop build calls (8787), signs the demo shop's owner in from the window,
then opens the terminal in a second start of the window (the session comes
back from local storage), sells two products picked from their cards and one
scanned as a fast key burst, with a partial payment, and checks that the
invoice opened in a window of its own, that the cart was cleared, and what
the service stored.

Usage: desktop_sale.py TALVORA_POS TALVORA_SERVER
Exits 77 (skipped) when DISPLAY is not set or port 8787 is taken.
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_smoke as smoke  # noqa: E402  (the shared window helpers)

SKIP = 77
PORT = 8787
PASSWORD = "Journey7Harbour"
OWNER = "owner@pos.demo.talvora.test"

# Runs in the page: helpers every script below starts with.
HELPERS = r"""
const wait = async (probe, what, ms = 30000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const value = probe();
    if (value) return value;
    await new Promise((done) => setTimeout(done, 100));
  }
  const toasts = [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent).join(' | ');
  throw new Error('gave up waiting for ' + what + (toasts ? ' (messages: ' + toasts + ')' : ''));
};
const buttons = () => [...document.querySelectorAll('button')];
const button = (text) => buttons().find((b) => b.textContent.trim() === text || b.getAttribute('aria-label') === text);
const buttonWith = (text) => buttons().find((b) => b.textContent.includes(text));
const api = 'http://127.0.0.1:%d/api/v1';
""" % PORT

SIGN_IN = HELPERS + r"""
const answer = await fetch(api + '/user/login', {
  method: 'POST', headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify({ email: '%s', password: '%s' }),
});
const body = await answer.json();
if (!answer.ok) throw new Error('sign-in refused: ' + JSON.stringify(body));
localStorage.setItem('pos_access_token', body.data.accessToken);
localStorage.setItem('pos_user', JSON.stringify(body.data.user));
return { role: body.data.user.role };
""" % (OWNER, PASSWORD)

SELL = HELPERS + r"""
const setValue = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
};
await wait(() => [...document.querySelectorAll('h1')].find((h) => h.textContent.includes('Point of Sale')), 'the terminal');
(await wait(() => buttonWith('Smartphone Lite'), 'the Smartphone Lite card')).click();
(await wait(() => buttonWith('Phone Case'), 'the Phone Case card')).click();
document.activeElement && document.activeElement.blur();
for (const key of '5012345678900') window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
await wait(() => document.querySelectorAll('[data-testid=cart-line]').length === 3, 'three cart lines');
const totals = document.querySelector('[data-testid=cart-totals]').textContent;
(await wait(() => button('Checkout'), 'Checkout')).click();
const dialog = await wait(() => document.querySelector('[role=dialog][aria-label="Complete Order"]'), 'the checkout dialog');
dialog.querySelector('[role=switch]').click();
const paying = await wait(() => [...dialog.querySelectorAll('label')].find((l) => l.textContent.includes('Amount Paying Now')), 'the amount field');
const input = paying.control || dialog.querySelector('#' + paying.htmlFor) || paying.parentElement.querySelector('input');
setValue(input, '100');
await wait(() => dialog.textContent.includes('Balance Due:'), 'the balance due');
(await wait(() => [...dialog.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Complete Sale'), 'Complete Sale')).click();
try {
  await wait(() => document.body.textContent.includes('Cart is empty'), 'the cleared cart', 20000);
} catch (error) {
  const toasts = [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent).join(' | ');
  const labels = [...dialog.querySelectorAll('button')].map((b) => b.textContent.trim() + (b.disabled ? '(disabled)' : '')).join(',');
  throw new Error(error.message + ' (dialog open: ' + document.body.contains(dialog) + '; buttons: ' + labels + '; messages: ' + toasts + ')');
}
const token = localStorage.getItem('pos_access_token');
const orders = await (await fetch(api + '/admin/orders?page=1&limit=5', { headers: { Authorization: 'Bearer ' + token } })).json();
const order = orders.data[0];
const detail = await (await fetch(api + '/admin/orders/' + order.id, { headers: { Authorization: 'Bearer ' + token } })).json();
return {
  totals,
  orderNumber: order.orderNumber,
  status: detail.data.status,
  total: Number(detail.data.totalAmount),
  paid: Number(detail.data.amountPaid),
  balance: Number(detail.data.balanceDue),
  lines: detail.data.lines.map((line) => line.product.name).sort(),
};
"""


def port_free(port):
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def main():
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set; skipping the desktop sale test")
        return SKIP
    if not port_free(PORT):
        print(f"port {PORT} is taken; skipping the desktop sale test")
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
        service = subprocess.Popen([server, "--address", "127.0.0.1", "--port", str(PORT), "--database", database,
                                    "--data-dir", service_dir, "--log-level", "warn"], stdout=log, stderr=log)
        try:
            smoke.wait_for(lambda: not port_free(PORT), "the service")
            data_dir = os.path.join(folder, "desktop")

            first = smoke.Shell(exe, folder, data_dir, "sign-in", SIGN_IN, "--start-path", "/login",
                                "--exit-after-report")
            report = first.report()
            smoke.check(report.get("eval") == {"role": "admin"}, f"the owner signs in ({report.get('eval_error')})")
            first.finish()

            second = smoke.Shell(exe, folder, data_dir, "sale", SELL, "--start-path", "/admin/pos")
            report = second.report()
            sale = report.get("eval") or {}
            smoke.check(not report.get("eval_error"), f"the sale runs in the window ({report.get('eval_error')})")
            print(json.dumps(sale), flush=True)
            smoke.check(sale.get("lines") == ["Phone Case", "Smartphone Lite", "USB-C Cable 1m"],
                        "the two picked products and the scanned one are sold")
            smoke.check(sale.get("total") == 274.97 and sale.get("paid") == 100 and sale.get("balance") == 174.97,
                        "the service stored the total, the part payment and the balance")
            smoke.check(sale.get("status") == "Partially Paid", "the sale is partially paid")
            smoke.check("274.97" in sale.get("totals", ""), "the cart showed the same total")
            invoice = "Invoice " + str(sale.get("orderNumber"))
            smoke.check(bool(smoke.wait_for(lambda: smoke.windows(second.proc.pid, invoice), invoice)),
                        "the invoice opened in a window of its own")
            second.proc.terminate()
            second.finish()
        finally:
            service.terminate()
            service.wait(timeout=20)
            log.close()
    return 0


if __name__ == "__main__":
    smoke.run_journey(main)
