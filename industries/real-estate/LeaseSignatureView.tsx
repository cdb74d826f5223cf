// LeaseSignatureView (/sign/:token): the public signing page of a mailed
// link. It shows the one lease the link opens, takes a drawn signature and
// the typed name, and answers a used, expired or unknown link with the
// service's error; nothing is signed then.

import { useEffect, useRef, useState } from 'react';
import { useParams } from 'react-router-dom';
import { ApiTransport } from '../../core/api/transport';
import { serviceText } from '../../core/store/resource';
import { fieldClass, labelClass, primaryButton, FormField } from '../../core/widgets/Modal';
import { currencySymbol } from '../../sales/settings/CurrencyContext';
import type { SigningView } from './types';
import { clearPad, plainNumber, SignaturePad } from './ui';

export default function LeaseSignatureView() {
  const { token = '' } = useParams();
  const [view, setView] = useState<SigningView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState(false);
  const [name, setName] = useState('');
  const [drawn, setDrawn] = useState(false);
  const [busy, setBusy] = useState(false);
  const pad = useRef<HTMLCanvasElement | null>(null);
  const path = `/public/lease-signatures/${encodeURIComponent(token)}`;
  useEffect(() => {
    ApiTransport(path)
      .then(async (r) => {
        const body = (await r.json().catch(() => undefined)) as { data?: SigningView } | undefined;
        if (!r.ok) throw new Error(serviceText(body, 'This signing link is not valid.'));
        setView(body?.data ?? null);
        setName(body?.data?.signerName ?? '');
      })
      .catch((e: Error) => setError(e.message || 'This signing link is not valid.'));
  }, [path]);
  const sign = async () => {
    if (!drawn || !pad.current || !name.trim()) return;
    setBusy(true);
    try {
      const r = await ApiTransport(path, { method: 'POST', body: JSON.stringify({ typedName: name.trim(), signatureImageDataUrl: pad.current.toDataURL('image/png') }) });
      const body = await r.json().catch(() => undefined);
      if (!r.ok) throw new Error(serviceText(body, 'The lease could not be signed.'));
      setDone(true);
    } catch (e) {
      setError((e as Error).message);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="mx-auto max-w-2xl space-y-4 p-6">
      <h1 className="text-2xl font-semibold">Lease Signature</h1>
      {error && <div role="alert" className="rounded-lg border border-red-200 bg-red-50 p-4 text-red-700">{error}</div>}
      {done && <div role="status" className="rounded-lg border border-green-200 bg-green-50 p-4 text-green-700">Thank you — the lease is signed.</div>}
      {!view && !error && <p className="text-gray-500">Loading…</p>}
      {view && !done && !error && (
        <>
          <p className="text-sm text-gray-600">{view.businessName} asks {view.signerName} ({view.signerRole}) to sign this lease.</p>
          <div className="rounded-lg border p-4 text-sm">
            <div className="font-medium">{view.lease.referenceNumber} · {view.lease.propertyTitle}{view.lease.unitNumber ? ` (Unit ${view.lease.unitNumber})` : ''}</div>
            <div>{view.lease.startDate} → {view.lease.endDate} · {currencySymbol(view.lease.currency)}{plainNumber(view.lease.rentAmount, 2)} / {view.lease.billingCycle}</div>
            <pre className="mt-3 whitespace-pre-wrap font-sans text-gray-700">{view.leaseText}</pre>
          </div>
          <FormField id="sign-name" label="Your full name *">
            <input id="sign-name" className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />
          </FormField>
          <div>
            <span className={labelClass}>Signature *</span>
            <SignaturePad canvasRef={pad} onDrawn={setDrawn} />
            <button type="button" className="mt-1 text-xs text-blue-600" onClick={() => { clearPad(pad.current); setDrawn(false); }}>Clear</button>
          </div>
          <button type="button" className={primaryButton} disabled={busy || !drawn || !name.trim()} onClick={() => void sign()}>
            {busy ? 'Signing...' : 'Sign Lease'}
          </button>
        </>
      )}
    </div>
  );
}
