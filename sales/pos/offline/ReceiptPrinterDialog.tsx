// "Receipt Printer": where this desktop sends receipts without a dialog, the
// paper width and the cash drawer. A test print shows the printer's answer
// and keeps the dialog open.

import { useState } from 'react';
import { Modal, fieldClass, labelClass, outlineButton, primaryButton } from '../../../core/widgets/Modal';
import { renderEscPos } from './escpos';
import { sendToPrinter, type ReceiptPrinterSettings } from './receipt-printer';

const TEST_RECEIPT = {
  number: 'TEST-1',
  provisional: false,
  businessName: 'Printer test',
  placedAt: new Date().toISOString(),
  paymentMethod: 'Cash',
  lines: [{ name: 'Test line', quantity: 1, price: 1, amount: 1 }],
  subtotal: 1,
  taxes: [],
  charges: [],
  total: 1,
  amountPaid: 1,
};

export function ReceiptPrinterDialog({ initial, onClose, onSave }: { initial: ReceiptPrinterSettings | null; onClose: () => void; onSave: (settings: ReceiptPrinterSettings | null) => Promise<void> }) {
  const [s, setS] = useState<ReceiptPrinterSettings>(initial ?? { kind: 'network', host: '', port: 9100, paper: 80, drawer: true });
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const set = (patch: Partial<ReceiptPrinterSettings>) => setS((current) => ({ ...current, ...patch }));

  const test = async () => {
    setBusy(true);
    const error = await sendToPrinter(s, renderEscPos(TEST_RECEIPT, { paper: s.paper, symbol: '' }));
    setBusy(false);
    setMessage(error ? { ok: false, text: error } : { ok: true, text: 'The test receipt was sent' });
  };

  return (
    <Modal
      title="Receipt Printer"
      onClose={onClose}
      footer={
        <>
          {initial && (
            <button type="button" className={outlineButton} onClick={() => void onSave(null)}>
              Use the print window
            </button>
          )}
          <button type="button" className={outlineButton} disabled={busy} onClick={() => void test()}>
            {busy ? 'Sending...' : 'Test Print'}
          </button>
          <button type="button" className={primaryButton} onClick={() => void onSave(s)}>
            Save
          </button>
        </>
      }
    >
      <div className="space-y-3">
        <label className="block">
          <span className={labelClass}>Connection</span>
          <select className={fieldClass} value={s.kind} onChange={(e) => set({ kind: e.target.value as ReceiptPrinterSettings['kind'] })}>
            <option value="network">Network (raw TCP)</option>
            <option value="device">USB or serial device</option>
            <option value="queue">System print queue (raw)</option>
          </select>
        </label>
        {s.kind === 'network' && (
          <div className="flex gap-2">
            <label className="block flex-1">
              <span className={labelClass}>Printer address</span>
              <input className={fieldClass} value={s.host ?? ''} placeholder="192.168.1.50" onChange={(e) => set({ host: e.target.value.trim() })} />
            </label>
            <label className="block w-28">
              <span className={labelClass}>Port</span>
              <input className={fieldClass} type="number" min={1} max={65535} value={s.port ?? 9100} onChange={(e) => set({ port: Number(e.target.value) })} />
            </label>
          </div>
        )}
        {s.kind === 'device' && (
          <label className="block">
            <span className={labelClass}>Device</span>
            <input className={fieldClass} value={s.path ?? ''} placeholder="/dev/usb/lp0" onChange={(e) => set({ path: e.target.value.trim() })} />
          </label>
        )}
        {s.kind === 'queue' && (
          <label className="block">
            <span className={labelClass}>Queue name</span>
            <input className={fieldClass} value={s.queue ?? ''} onChange={(e) => set({ queue: e.target.value.trim() })} />
          </label>
        )}
        <label className="block">
          <span className={labelClass}>Paper</span>
          <select className={fieldClass} value={s.paper} onChange={(e) => set({ paper: Number(e.target.value) === 58 ? 58 : 80 })}>
            <option value={80}>80 mm</option>
            <option value={58}>58 mm</option>
          </select>
        </label>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={s.drawer} onChange={(e) => set({ drawer: e.target.checked })} />
          Open the cash drawer after a cash sale
        </label>
        {message && (
          <div role={message.ok ? 'status' : 'alert'} className={`text-sm ${message.ok ? 'text-green-700' : 'text-red-600'}`}>
            {message.text}
          </div>
        )}
      </div>
    </Modal>
  );
}
