// ClaimsView ("/admin/claims" and "/staff/claims"): the counts by status,
// the status filter, a page of claims, and the submit and review dialogs.
// The admin portal's view manages (owner, or a holder of "manage_claims");
// the staff portal lists the user's own claims.

import { useCallback, useEffect, useState } from 'react';
import { useLocation } from 'react-router-dom';
import { toast } from '../../core/feedback/toast';
import { isManager } from '../../core/portals/manager-mode';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { dangerButton, fieldClass, FormField, labelClass, Modal, outlineButton, primaryButton, ModalButtons } from '../../core/widgets/Modal';
import { FilterButtons, PageHeader, Pill } from '../../core/widgets/page-parts';
import { TablePagination } from '../../core/widgets/TablePagination';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { ClaimsPageSize, fetchClaims, reviewClaim, submitClaim } from './claims-store';
import type { Claim } from './types';

const approveButton = primaryButton.replace('bg-blue-600', 'bg-green-600').replace('hover:bg-blue-700', 'hover:bg-green-700');

const StatusTone = { Pending: 'yellow', Approved: 'green', Rejected: 'red' } as const;
const Filters = [
  { value: 'all', label: 'All' },
  { value: 'Pending', label: 'Pending' },
  { value: 'Approved', label: 'Approved' },
  { value: 'Rejected', label: 'Rejected' },
] as const;
type Filter = (typeof Filters)[number]['value'];

function SubmitDialog({ onClose, onDone }: { onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const [title, setTitle] = useState('');
  const [amount, setAmount] = useState('');
  const [description, setDescription] = useState('');
  const [receiptUrl, setReceiptUrl] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(
      submitClaim({
        title: title.trim(),
        amount: Number(amount),
        ...(description.trim() ? { description: description.trim() } : {}),
        ...(receiptUrl.trim() ? { receiptUrl: receiptUrl.trim() } : {}),
      }),
    );
    setBusy(false);
    if (submitClaim.fulfilled.match(result)) {
      toast.success('Claim submitted');
      onDone();
    } else {
      const message = result.payload ?? 'Failed to submit claim';
      setError(message);
      toast.error(message);
    }
  };
  return (
    <Modal
      title="Submit Expense Claim"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !title.trim() || !amount} confirm={busy ? 'Submitting…' : 'Submit Claim'} />}
    >
      <div className="space-y-4">
        <FormField id="claim-title" label="Title *">
          <input id="claim-title" className={fieldClass} placeholder="e.g. Travel to client site" value={title} onChange={(e) => setTitle(e.target.value)} />
        </FormField>
        <FormField id="claim-amount" label="Amount *">
          <input id="claim-amount" type="number" step={0.01} className={fieldClass} placeholder="0.00" value={amount} onChange={(e) => setAmount(e.target.value)} />
        </FormField>
        <FormField id="claim-description" label="Description">
          <textarea id="claim-description" rows={3} className={fieldClass} placeholder="Details about this expense..." value={description} onChange={(e) => setDescription(e.target.value)} />
        </FormField>
        <FormField id="claim-receipt" label="Receipt URL (optional)">
          <input id="claim-receipt" className={fieldClass} value={receiptUrl} onChange={(e) => setReceiptUrl(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

function ReviewDialog({ claim, onClose, onDone }: { claim: Claim; onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const { fmt } = useCurrency();
  const [notes, setNotes] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const decide = async (decision: 'approve' | 'reject') => {
    setBusy(true);
    setError(null);
    const result = await dispatch(reviewClaim({ id: claim.id, decision, ...(notes.trim() ? { adminNotes: notes.trim() } : {}) }));
    setBusy(false);
    if (reviewClaim.fulfilled.match(result)) {
      toast.success(decision === 'approve' ? 'Claim approved' : 'Claim rejected');
      onDone();
    } else {
      const message = result.payload ?? 'Failed to review claim';
      setError(message);
      toast.error(message);
    }
  };
  return (
    <Modal
      title={`Review Claim — ${claim.title}`}
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={dangerButton} disabled={busy} onClick={() => void decide('reject')}>
            Reject
          </button>
          <button type="button" className={approveButton} disabled={busy} onClick={() => void decide('approve')}>
            Approve
          </button>
        </>
      }
    >
      <dl className="space-y-2 text-sm">
        <div className="flex justify-between gap-4">
          <dt className="text-gray-500">Staff</dt>
          <dd className="font-medium">{claim.user?.name ?? '—'}</dd>
        </div>
        <div className="flex justify-between gap-4">
          <dt className="text-gray-500">Amount</dt>
          <dd className="font-medium">{fmt(claim.amount)}</dd>
        </div>
        {claim.description ? (
          <div>
            <dt className="text-gray-500">Description</dt>
            <dd>{claim.description}</dd>
          </div>
        ) : null}
      </dl>
      <div className="mt-4">
        <label className={labelClass} htmlFor="claim-notes">
          Notes (optional)
        </label>
        <textarea id="claim-notes" rows={3} className={fieldClass} placeholder="Reason for approval or rejection..." value={notes} onChange={(e) => setNotes(e.target.value)} />
      </div>
      {error ? <p className="mt-2 text-sm text-red-600">{error}</p> : null}
    </Modal>
  );
}

export default function ClaimsView() {
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  const user = useAppSelector((state) => state.auth.user);
  const manager = !pathname.startsWith('/staff') && isManager(user, 'manage_claims');
  const { items, total, statusCounts, approvedAmount, loading } = useAppSelector((state) => state.admin.claims);
  const { fmt } = useCurrency();
  const [filter, setFilter] = useState<Filter>('all');
  const [page, setPage] = useState(1);
  const [submitting, setSubmitting] = useState(false);
  const [reviewing, setReviewing] = useState<Claim | null>(null);

  const load = useCallback(
    (p: number, f: Filter) => {
      void dispatch(fetchClaims({ page: p, status: f === 'all' ? undefined : f, mine: !manager })).then((result) => {
        if (fetchClaims.rejected.match(result)) toast.error(result.payload ?? 'Failed to load claims');
      });
    },
    [dispatch, manager],
  );
  useEffect(() => load(page, filter), [load, page, filter]);
  const reload = () => {
    setPage(1);
    load(1, filter);
  };

  const columns: DataTableColumn<Claim>[] = [
    ...(manager ? [{ key: 'staff', header: 'Staff', cell: (c: Claim) => c.user?.name ?? '—' }] : []),
    {
      key: 'title',
      header: 'Title',
      cell: (c) => (
        <div>
          <p className="font-medium">{c.title}</p>
          {c.description ? <p className="truncate text-xs text-gray-500">{c.description}</p> : null}
        </div>
      ),
    },
    { key: 'amount', header: 'Amount', nowrap: true, cell: (c) => fmt(c.amount) },
    { key: 'status', header: 'Status', cell: (c) => <Pill tone={StatusTone[c.status] ?? 'gray'}>{c.status}</Pill> },
    { key: 'date', header: 'Date', nowrap: true, cell: (c) => new Date(c.createdAt).toLocaleDateString() },
    ...(manager
      ? [
          {
            key: 'actions',
            header: 'Actions',
            cell: (c: Claim) =>
              c.status === 'Pending' ? (
                <button type="button" className="text-sm font-medium text-blue-600 hover:underline" onClick={() => setReviewing(c)}>
                  Review
                </button>
              ) : null,
          },
        ]
      : []),
  ];

  const cards: { label: string; value: string; tone: string }[] = [
    { label: 'Pending', value: String(statusCounts.Pending), tone: 'text-yellow-600' },
    { label: 'Approved', value: String(statusCounts.Approved), tone: 'text-green-600' },
    { label: 'Rejected', value: String(statusCounts.Rejected), tone: 'text-red-600' },
    { label: 'Total Approved', value: fmt(approvedAmount), tone: 'text-blue-600' },
  ];
  return (
    <div className="space-y-4 p-6">
      <PageHeader
        title="Expense Claims"
        subtitle={manager ? 'Review and manage staff expense claims' : 'Submit and track your expense claims'}
        action={manager ? undefined : ' Submit Claim'}
        onAction={() => setSubmitting(true)}
      />
      <div className="grid grid-cols-2 gap-4 md:grid-cols-4">
        {cards.map((c) => (
          <div key={c.label} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
            <p className="text-sm text-gray-500">{c.label}</p>
            <p className={`mt-1 text-2xl font-semibold ${c.tone}`}>{c.value}</p>
          </div>
        ))}
      </div>
      <FilterButtons
        options={Filters}
        value={filter}
        onChange={(f) => {
          setFilter(f);
          setPage(1);
        }}
      />
      <div className="overflow-hidden rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <DataTable columns={columns} rows={items} rowKey={(c) => c.id} loading={loading} emptyText="No claims found." />
      </div>
      <TablePagination page={page} totalPages={Math.ceil(total / ClaimsPageSize)} onPageChange={setPage} />
      {submitting ? (
        <SubmitDialog
          onClose={() => setSubmitting(false)}
          onDone={() => {
            setSubmitting(false);
            reload();
          }}
        />
      ) : null}
      {reviewing ? (
        <ReviewDialog
          claim={reviewing}
          onClose={() => setReviewing(null)}
          onDone={() => {
            setReviewing(null);
            reload();
          }}
        />
      ) : null}
    </div>
  );
}

