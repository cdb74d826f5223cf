// DocumentLibraryView ("/admin/hr-documents"): the company's HR documents by
// category; managers ("manage_documents") upload and delete them. A file
// opens through the session in a new window. DocumentGrid and the category
// filter serve CompanyDocumentsView too.

import { useEffect, useMemo, useState } from 'react';
import { ExternalLink, Trash2, Upload } from 'lucide-react';
import { readList } from '../../core/api/envelope';
import { ApiTransport } from '../../core/api/transport';
import { toast } from '../../core/feedback/toast';
import { useManager } from '../../core/portals/manager-mode';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, labelClass, Modal, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders, dayText, FilterButtons, PageHeader, Pill } from '../../core/widgets/page-parts';
import { addDocumentCategory, deleteHrDocument, fetchDocumentCategories, fetchHrDocuments, openDocumentFile, uploadHrDocument } from './directory-store';
import { FixedDocumentCategories, type DocumentCategory, type HrDocument } from './types';

/** The business's category names, else the fixed list. */
export function categoryNames(categories: readonly DocumentCategory[]): string[] {
  return categories.length ? categories.map((c) => c.name) : [...FixedDocumentCategories];
}

export function CategoryFilter({ names, value, onChange }: { names: string[]; value: string; onChange: (v: string) => void }) {
  return <FilterButtons options={[{ value: 'all', label: 'All' }, ...names.map((n) => ({ value: n, label: n }))]} value={value} onChange={onChange} />;
}

export function DocumentGrid({ docs, loading, empty, onDelete }: { docs: HrDocument[]; loading: boolean; empty: string; onDelete?: (d: HrDocument) => void }) {
  const open = async (doc: HrDocument) => {
    if (!(await openDocumentFile(doc))) toast.error('Failed to open document');
  };
  return (
    <div className="grid gap-4 md:grid-cols-2">
      {loading ? (
        <CardPlaceholders count={6} />
      ) : docs.length === 0 ? (
        <p className="col-span-full py-10 text-center text-gray-500">{empty}</p>
      ) : (
        docs.map((d) => (
          <article key={d.id} className="flex items-start justify-between gap-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
            <div className="min-w-0 space-y-1">
              <h2 className="font-semibold">{d.title}</h2>
              {d.description ? <p className="text-sm text-gray-500">{d.description}</p> : null}
              <div className="flex flex-wrap items-center gap-2 text-xs text-gray-500">
                <Pill tone="blue">{d.category}</Pill>
                <span>{dayText(d.createdAt)}</span>
                {d.sharedWith ? <span>{`For ${d.sharedWith.name}`}</span> : null}
              </div>
            </div>
            <div className="flex shrink-0 gap-1">
              <button type="button" aria-label={`Open ${d.title}`} className="rounded p-1 text-blue-600 hover:bg-blue-50" onClick={() => void open(d)}>
                <ExternalLink className="h-4 w-4" />
              </button>
              {onDelete ? (
                <button type="button" aria-label={`Delete ${d.title}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => onDelete(d)}>
                  <Trash2 className="h-4 w-4" />
                </button>
              ) : null}
            </div>
          </article>
        ))
      )}
    </div>
  );
}

function AddCategoryDialog({ onClose, onAdded }: { onClose: () => void; onAdded: (name: string) => void }) {
  const dispatch = useAppDispatch();
  const [name, setName] = useState('');
  const [busy, setBusy] = useState(false);
  const add = async () => {
    setBusy(true);
    const result = await dispatch(addDocumentCategory(name.trim()));
    setBusy(false);
    if (addDocumentCategory.fulfilled.match(result)) {
      toast.success('Category added');
      onAdded(result.payload.name);
    } else toast.error('Failed to add category');
  };
  return (
    <Modal
      title="Add New Category"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void add()} disabled={busy || !name.trim()} confirm={busy ? 'Adding...' : 'Add Category'} />}
    >
      <label className={labelClass} htmlFor="new-doc-category">
        Category Name *
      </label>
      <input id="new-doc-category" className={fieldClass} placeholder="e.g. Onboarding" value={name} onChange={(e) => setName(e.target.value)} />
    </Modal>
  );
}

function UploadDialog({ names, onClose }: { names: string[]; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [file, setFile] = useState<File | null>(null);
  const [category, setCategory] = useState(names[0] ?? 'Policy');
  const [sharedWith, setSharedWith] = useState('');
  const [staff, setStaff] = useState<{ id: string; name: string }[]>([]);
  const [adding, setAdding] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    // Who a document may be shared with; without the list it goes to all staff.
    void ApiTransport('/admin/staff')
      .then(async (r) => (r.ok ? readList<{ id: string | number; name: string }>(await r.json()) : []))
      .then((list) => setStaff(list.map((s) => ({ id: String(s.id), name: s.name }))))
      .catch(() => undefined);
  }, []);
  const upload = async () => {
    if (!file) return setError('Please select a file.');
    if (!title.trim()) return setError('Title is required.');
    setBusy(true);
    setError(null);
    const result = await dispatch(
      uploadHrDocument({ file, title: title.trim(), category, ...(description.trim() ? { description: description.trim() } : {}), ...(sharedWith ? { sharedWithId: sharedWith } : {}) }),
    );
    setBusy(false);
    if (uploadHrDocument.fulfilled.match(result)) {
      toast.success('Document uploaded');
      void dispatch(fetchHrDocuments());
      onClose();
    } else {
      const message = result.payload ?? 'Upload failed';
      setError(message);
      toast.error(message);
    }
  };
  return (
    <Modal
      title="Upload Document"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void upload()} disabled={busy || !title.trim() || !file} confirm={busy ? 'Uploading…' : 'Upload Document'} />}
    >
      <div className="space-y-4">
        <FormField id="doc-title" label="Title *">
          <input id="doc-title" className={fieldClass} placeholder="Document title" value={title} onChange={(e) => setTitle(e.target.value)} />
        </FormField>
        <FormField id="doc-description" label="Description">
          <textarea id="doc-description" rows={2} className={fieldClass} placeholder="Brief description..." value={description} onChange={(e) => setDescription(e.target.value)} />
        </FormField>
        <div>
          <span className={labelClass}>File *</span>
          <label className="flex cursor-pointer flex-col items-center gap-1 rounded-lg border-2 border-dashed border-gray-300 p-4 text-sm text-gray-500 hover:border-blue-400">
            <Upload aria-hidden className="h-5 w-5" />
            {file ? file.name : 'Click to select a file (PDF, Word, Excel, Image)'}
            <input
              type="file"
              aria-label="File"
              className="sr-only"
              accept=".pdf,.doc,.docx,.xls,.xlsx,.png,.jpg,.jpeg"
              onChange={(e) => setFile(e.target.files?.[0] ?? null)}
            />
          </label>
        </div>
        <FormField id="doc-category" label="Category">
          <div className="flex gap-2">
            <select id="doc-category" className={fieldClass} value={category} onChange={(e) => setCategory(e.target.value)}>
              {names.map((n) => (
                <option key={n} value={n}>
                  {n}
                </option>
              ))}
              {names.includes(category) ? null : <option value={category}>{category}</option>}
            </select>
            <button type="button" className={outlineButton} onClick={() => setAdding(true)}>
              Add new
            </button>
          </div>
        </FormField>
        <FormField id="doc-shared" label="Share With">
          <select id="doc-shared" className={fieldClass} value={sharedWith} onChange={(e) => setSharedWith(e.target.value)}>
            <option value="">All staff</option>
            {staff.map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </select>
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
      {adding ? (
        <AddCategoryDialog
          onClose={() => setAdding(false)}
          onAdded={(name) => {
            setCategory(name);
            setAdding(false);
          }}
        />
      ) : null}
    </Modal>
  );
}

export default function DocumentLibraryView() {
  const dispatch = useAppDispatch();
  const manager = useManager('manage_documents');
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.hrDocuments);
  const categories = useAppSelector((state) => state.admin.documentCategories.items);
  const [filter, setFilter] = useState('all');
  const [uploading, setUploading] = useState(false);
  useEffect(() => {
    void dispatch(fetchHrDocuments()).then((result) => {
      if (fetchHrDocuments.rejected.match(result)) toast.error(result.payload ?? 'Failed to load documents');
    });
    void dispatch(fetchDocumentCategories());
  }, [dispatch]);
  const names = categoryNames(categories);
  const shown = useMemo(() => (filter === 'all' ? items : items.filter((d) => d.category === filter)), [items, filter]);
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<HrDocument>({
    operation: deleteHrDocument,
    deleted: 'Document deleted',
    failure: 'Failed to delete document',
  });
  return (
    <div className="space-y-4 p-6">
      <PageHeader
        title="Document Library"
        subtitle={manager ? 'Upload and manage company HR documents' : 'Company HR documents and policies'}
        action={manager ? ' Upload Document' : undefined}
        onAction={() => setUploading(true)}
      />
      <CategoryFilter names={names} value={filter} onChange={setFilter} />
      <DocumentGrid docs={shown} loading={loading} empty="No documents found." onDelete={manager ? setDeleting : undefined} />
      {uploading ? <UploadDialog names={names} onClose={() => setUploading(false)} /> : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Document"
        description={`Delete ${deleting?.title ?? ''}? This cannot be undone.`}
      />
    </div>
  );
}
