// PatientsView (/admin/medical/patients, /staff/medical/patients): the
// searched, paged patient list with their records, the patient dialog, the
// invoices panel and the link to a patient's prescriptions.

import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { MoreVertical, Plus } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { primaryButton } from '../../core/widgets/Modal';
import { SearchInput } from '../../core/widgets/SearchInput';
import { TablePagination } from '../../core/widgets/TablePagination';
import { deletePatient, fetchPatients } from './api';
import { ageOf } from './clinic';
import { FilePreviewDialog, type PreviewFile } from './FilePreviewDialog';
import { PatientDialog } from './PatientDialog';
import { PatientInvoicesPanel } from './PatientInvoicesPanel';
import { PageHeader, usePrintContext } from './ui';
import type { Patient } from './types';

export default function PatientsView() {
  const navigate = useNavigate();
  const ctx = usePrintContext();
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(20);
  const [rows, setRows] = useState<Patient[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(true);
  const [editing, setEditing] = useState<Patient | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<Patient | null>(null);
  const [invoicesOf, setInvoicesOf] = useState<Patient | null>(null);
  const [menu, setMenu] = useState('');
  const [preview, setPreview] = useState<PreviewFile[] | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const load = () => {
    setLoading(true);
    void fetchPatients({ search, page, limit }).then((list) => {
      setLoading(false);
      if (!list) return;
      setRows(list.items);
      setTotal(list.total);
    });
  };
  useEffect(() => {
    clearTimeout(timer.current);
    timer.current = setTimeout(load, 300);
    return () => clearTimeout(timer.current);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [search, page, limit]);

  const remove = async () => {
    if (!deleting) return;
    const r = await deletePatient(deleting.id);
    if (!r.ok) {
      toast.error(r.message);
      return;
    }
    setRows((list) => list.filter((p) => p.id !== deleting.id));
    setDeleting(null);
  };

  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Patients"
        subtitle="Manage patient records"
        action={
          <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
            <Plus className="h-4 w-4" /> Add Patient
          </button>
        }
      />
      <SearchInput
        placeholder="Search by name, phone, or email..."
        onSearch={(text) => {
          setSearch(text.trim());
          setPage(1);
        }}
      />
      <div className="overflow-x-auto rounded-xl border">
        <table className="w-full text-sm">
          <thead className="bg-gray-50 text-left">
            <tr>
              {['Patient Name', 'ID', 'Age/Gender', 'Contact', 'Conditions', 'Records', 'Actions'].map((h) => (
                <th key={h} className="px-3 py-2">{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {loading && rows.length === 0 ? (
              <tr><td colSpan={7} className="p-4 text-center">Loading patients...</td></tr>
            ) : rows.length === 0 ? (
              <tr><td colSpan={7} className="p-4 text-center">No patients found</td></tr>
            ) : (
              rows.map((p) => {
                const age = ageOf(p.dateOfBirth);
                return (
                  <tr key={p.id} className="border-t">
                    <td className="px-3 py-2">
                      <button type="button" className="font-medium text-blue-700" onClick={() => setEditing(p)}>{p.name}</button>
                    </td>
                    <td className="px-3 py-2 font-mono text-xs">{p.id.slice(0, 8)}</td>
                    <td className="px-3 py-2">
                      <div>{`${age ?? '—'} yrs`}</div>
                      <div className="text-xs text-gray-500">{p.gender || '—'}</div>
                    </td>
                    <td className="px-3 py-2">
                      <div>{p.phone || '—'}</div>
                      <div className="text-xs text-gray-500">{p.email || '—'}</div>
                    </td>
                    <td className="max-w-[12rem] truncate px-3 py-2">{p.medicalHistory || 'None'}</td>
                    <td className="px-3 py-2">
                      <button type="button" className="mr-2 text-xs text-blue-600" disabled={!p.documents.length} onClick={() => setPreview(p.documents)}>{`${p.documents.length} Docs`}</button>
                      <button type="button" className="text-xs text-blue-600" disabled={!p.images.length} onClick={() => setPreview(p.images)}>{`${p.images.length} Images`}</button>
                    </td>
                    <td className="relative px-3 py-2">
                      <button type="button" aria-label={`Actions for ${p.name}`} onClick={() => setMenu(menu === p.id ? '' : p.id)}>
                        <MoreVertical className="h-4 w-4" />
                      </button>
                      {menu === p.id && (
                        <div role="menu" className="absolute right-0 z-10 w-40 rounded border bg-white shadow dark:bg-gray-800">
                          {[
                            ['Invoices', () => setInvoicesOf(p)],
                            ['Prescriptions', () => navigate(`/admin/medical/patients/${encodeURIComponent(p.id)}/prescriptions?name=${encodeURIComponent(p.name)}`)],
                            ['Edit', () => setEditing(p)],
                            ['Delete', () => setDeleting(p)],
                          ].map(([label, act]) => (
                            <button
                              key={label as string}
                              type="button"
                              role="menuitem"
                              className="block w-full px-3 py-2 text-left hover:bg-gray-100"
                              onClick={() => {
                                setMenu('');
                                (act as () => void)();
                              }}
                            >
                              {label as string}
                            </button>
                          ))}
                        </div>
                      )}
                    </td>
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      <TablePagination
        page={page}
        totalPages={Math.max(1, Math.ceil(total / limit))}
        onPageChange={setPage}
        pageSize={limit}
        onPageSizeChange={(n) => {
          setLimit(n);
          setPage(1);
        }}
      />
      {editing !== undefined && (
        <PatientDialog
          editing={editing}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            load();
          }}
        />
      )}
      {invoicesOf && <PatientInvoicesPanel patient={invoicesOf} ctx={ctx} businessRate={ctx.taxRate} onClose={() => setInvoicesOf(null)} />}
      {preview && <FilePreviewDialog files={preview} start={0} onClose={() => setPreview(null)} />}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Delete Patient"
        description={
          deleting ? (
            <>
              Are you sure you want to delete <strong>{deleting.name}</strong>? This action cannot be undone.
            </>
          ) : undefined
        }
        onConfirm={() => void remove()}
      />
    </div>
  );
}
