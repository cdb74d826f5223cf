// The terms and privacy texts that sign-up links to, as the service keeps
// them (built in, or the operator's own): loading them, and showing them as
// plain paragraphs.

import { useEffect, useId, useState } from 'react';
import { ApiTransport } from '../api/transport';
import { isRecord } from '../storage/keys';

export type LegalKind = 'terms' | 'privacy';

export const LEGAL_TITLES: Record<LegalKind, string> = { terms: 'Terms & Conditions', privacy: 'Privacy Policy' };

export type LegalState = { status: 'loading' } | { status: 'failed' } | { status: 'ready'; title: string; text: string };

/** The document of `kind`, loaded once per mount. */
export function useLegalDocument(kind: LegalKind): LegalState {
  const [state, setState] = useState<LegalState>({ status: 'loading' });
  useEffect(() => {
    let open = true;
    setState({ status: 'loading' });
    void (async () => {
      try {
        const response = await ApiTransport(`/legal/${kind}`);
        const body: unknown = response.ok ? await response.json() : null;
        const data = isRecord(body) && isRecord(body.data) ? body.data : null;
        if (!data || typeof data.text !== 'string') throw new Error('no text');
        const title = typeof data.title === 'string' && data.title ? data.title : LEGAL_TITLES[kind];
        if (open) setState({ status: 'ready', title, text: data.text });
      } catch {
        if (open) setState({ status: 'failed' });
      }
    })();
    return () => {
      open = false;
    };
  }, [kind]);
  return state;
}

/** The text, one paragraph per blank-line-separated block, line breaks kept. */
export function LegalText({ state }: { state: LegalState }) {
  if (state.status === 'loading') return <p className="text-sm text-slate-500">Loading…</p>;
  if (state.status === 'failed') return <p role="alert" className="text-sm text-red-700">This page could not be loaded. Please try again later.</p>;
  return (
    <div className="space-y-3 text-sm leading-relaxed text-slate-700">
      {state.text
        .split(/\n\s*\n/)
        .filter((block) => block.trim() !== '')
        .map((block, index) => (
          <p key={index} className="whitespace-pre-line">
            {block.trim()}
          </p>
        ))}
    </div>
  );
}

/** The document of `kind` over the current view (which keeps its state); Escape or "Close" ends it. */
export function LegalDialog({ kind, onClose }: { kind: LegalKind; onClose: () => void }) {
  const state = useLegalDocument(kind);
  const titleId = useId();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div role="dialog" aria-modal="true" aria-labelledby={titleId} className="flex max-h-[85vh] w-full max-w-lg flex-col rounded-2xl bg-white p-6 shadow-xl">
        <h2 id={titleId} className="text-xl font-bold text-slate-900">
          {state.status === 'ready' ? state.title : LEGAL_TITLES[kind]}
        </h2>
        <div className="mt-4 overflow-y-auto">
          <LegalText state={state} />
        </div>
        <button type="button" onClick={onClose} className="mt-6 self-end rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700">
          Close
        </button>
      </div>
    </div>
  );
}
