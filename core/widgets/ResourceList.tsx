// The view half of the declared-resource kit: a list page over a resource
// store (core/store/resource.ts) with its table, an optional server-side
// search, the add/edit dialog built from a table of form fields, the delete
// confirmation, and the empty and loading states. A view declares its
// columns, fields, body and texts; a view with rules of its own composes
// ListPage, Dialog and Field itself.

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../feedback/toast';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import type { RootState } from '../store/app-store';
import type { ResourceOperations, ResourceState } from '../store/resource';
import { DataTable, type DataTableColumn } from './DataTable';
import { DeleteDialog } from './DeleteDialog';
import { Dialog, DialogButtons, Field, ListPage, deleteQuestion, fieldClass, iconButton } from './ListPage';
import { PhoneInput } from './PhoneInput';
import { SearchInput } from './SearchInput';

export type FormValues = Record<string, string | boolean>;

export interface FormFieldSpec<F extends FormValues> {
  key: keyof F & string;
  /** The label; for a checkbox the text beside it. */
  label: string | ((form: F) => string);
  kind?: 'text' | 'email' | 'phone' | 'textarea' | 'number' | 'decimal' | 'select' | 'checkbox';
  placeholder?: string | ((form: F) => string);
  /** Sets the control's `required` attribute. */
  required?: boolean;
  options?: { value: string; label: string }[];
  /** A unit shown after the control ("%"). */
  suffix?: string;
  min?: number;
  max?: number;
  step?: number;
}

const textOf = <F extends FormValues>(value: string | ((form: F) => string) | undefined, form: F) =>
  typeof value === 'function' ? value(form) : value;

/** The controls of `fields`, each reading and writing `form[key]`. */
export function FieldTable<F extends FormValues>({ fields, form, onChange }: { fields: FormFieldSpec<F>[]; form: F; onChange: (form: F) => void }) {
  const set = (key: keyof F, value: string | boolean) => onChange({ ...form, [key]: value });
  return (
    <>
      {fields.map((f) => {
        const label = textOf(f.label, form) ?? '';
        const placeholder = textOf(f.placeholder, form);
        const kind = f.kind ?? 'text';
        if (kind === 'checkbox') {
          return (
            <label key={f.key} className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={Boolean(form[f.key])} onChange={(e) => set(f.key, e.target.checked)} />
              {label}
            </label>
          );
        }
        const value = String(form[f.key] ?? '');
        return (
          <Field key={f.key} label={label}>
            {(id) => {
              if (kind === 'phone') return <PhoneInput id={id} value={value} onChange={(v) => set(f.key, v)} placeholder={placeholder} />;
              if (kind === 'textarea')
                return <textarea id={id} rows={2} required={f.required} className={fieldClass} placeholder={placeholder} value={value} onChange={(e) => set(f.key, e.target.value)} />;
              if (kind === 'select')
                return (
                  <select id={id} required={f.required} className={fieldClass} value={value} onChange={(e) => set(f.key, e.target.value)}>
                    {(f.options ?? []).map((o) => (
                      <option key={o.value} value={o.value}>
                        {o.label}
                      </option>
                    ))}
                  </select>
                );
              const input = (
                <input
                  id={id}
                  required={f.required}
                  type={kind === 'number' ? 'number' : kind === 'email' ? 'email' : 'text'}
                  inputMode={kind === 'decimal' ? 'decimal' : undefined}
                  min={f.min}
                  max={f.max}
                  step={f.step}
                  className={fieldClass}
                  placeholder={placeholder}
                  value={value}
                  onChange={(e) => set(f.key, e.target.value)}
                />
              );
              if (!f.suffix) return input;
              return (
                <div className="flex items-center gap-2">
                  {input}
                  <span className="text-sm text-gray-500">{f.suffix}</span>
                </div>
              );
            }}
          </Field>
        );
      })}
    </>
  );
}

export interface ResourceForm<T, F extends FormValues, Body> {
  /** Dialog titles and confirm labels: [add, edit]. */
  titles: [string, string];
  confirms: [string, string];
  fields: FormFieldSpec<F>[];
  initial: (editing: T | null) => F;
  /** False keeps the dialog open without a request. */
  ready: (form: F) => boolean;
  /** A refusal shown as a toast before any request, or null. */
  check?: (form: F) => string | null;
  body: (form: F, editing: T | null) => Body;
  noValidate?: boolean;
}

export interface ResourceMessages {
  created: string;
  updated: string;
  deleted: string;
  createFailed: string;
  updateFailed: string;
  deleteFailed: string;
  /** Show the service's text of a refusal when it sends one. */
  serviceText?: boolean;
}

export interface ResourceListProps<T extends { id: string | number }, F extends FormValues, Body> {
  title: string;
  subtitle: string;
  addLabel: string;
  select: (root: RootState) => ResourceState<T>;
  operations: Pick<ResourceOperations<T, Body>, 'fetch' | 'create' | 'update' | 'remove'>;
  /** The table's columns before the edit and delete buttons. */
  columns: (list: { reload: () => void; busy: boolean }) => DataTableColumn<T>[];
  rowName: (row: T) => string;
  form: ResourceForm<T, F, Body>;
  messages: ResourceMessages;
  emptyText: string;
  search?: { placeholder: string; emptyText: string };
  deleteTitle: string;
}

function FormDialogOf<T, F extends FormValues, Body>({ declared, editing, busy, onClose, onSave }: { declared: ResourceForm<T, F, Body>; editing: T | null; busy: boolean; onClose: () => void; onSave: (form: F) => void }) {
  const [form, setForm] = useState<F>(() => declared.initial(editing));
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!declared.ready(form) || busy) return;
    const refusal = declared.check?.(form);
    if (refusal) {
      toast.error(refusal);
      return;
    }
    onSave(form);
  };
  return (
    <Dialog title={editing ? declared.titles[1] : declared.titles[0]} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3" noValidate={declared.noValidate}>
        <FieldTable fields={declared.fields} form={form} onChange={setForm} />
        <DialogButtons onCancel={onClose} confirm={editing ? declared.confirms[1] : declared.confirms[0]} disabled={busy} />
      </form>
    </Dialog>
  );
}

export function ResourceList<T extends { id: string | number }, F extends FormValues, Body>(props: ResourceListProps<T, F, Body>) {
  const { operations: ops, messages, form } = props;
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector(props.select);
  const [search, setSearch] = useState('');
  const searchRef = useRef('');
  const [dialog, setDialog] = useState<{ editing: T | null } | null>(null);
  const [removing, setRemoving] = useState<T | null>(null);
  const reload = useCallback(() => void dispatch(ops.fetch(searchRef.current || undefined)), [dispatch, ops]);
  useEffect(() => {
    searchRef.current = search;
    reload();
  }, [search, reload]);

  const refusal = (payload: unknown, fallback: string) =>
    messages.serviceText && typeof payload === 'string' && payload ? payload : fallback;
  const save = async (values: F) => {
    const editing = dialog?.editing ?? null;
    const body = form.body(values, editing);
    // A generic Body defeats AsyncThunk's optional-argument inference.
    const create = ops.create as unknown as (arg: Body) => ReturnType<typeof ops.update>;
    const result = editing ? await dispatch(ops.update({ id: String(editing.id), body })) : await dispatch(create(body));
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? messages.updated : messages.created);
      setDialog(null);
      reload();
    } else toast.error(refusal(result.payload, editing ? messages.updateFailed : messages.createFailed));
  };
  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(ops.remove(String(removing.id)));
    setRemoving(null);
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(messages.deleted);
      reload();
    } else toast.error(refusal(result.payload, messages.deleteFailed));
  };

  const columns: DataTableColumn<T>[] = [
    ...props.columns({ reload, busy: actionLoading }),
    {
      key: 'actions',
      header: 'Actions',
      pinned: true,
      cell: (row) => (
        <div className="flex gap-1">
          <button type="button" className={iconButton} aria-label={`Edit ${props.rowName(row)}`} onClick={() => setDialog({ editing: row })}>
            <Pencil aria-hidden className="h-4 w-4" />
          </button>
          <button type="button" className={iconButton} aria-label={`Delete ${props.rowName(row)}`} onClick={() => setRemoving(row)}>
            <Trash2 aria-hidden className="h-4 w-4 text-red-600" />
          </button>
        </div>
      ),
    },
  ];

  return (
    <ListPage title={props.title} subtitle={props.subtitle} addLabel={props.addLabel} onAdd={() => setDialog({ editing: null })}>
      {props.search && <SearchInput placeholder={props.search.placeholder} onSearch={setSearch} className="max-w-sm" />}
      <DataTable
        columns={columns}
        rows={items}
        rowKey={(row) => String(row.id)}
        loading={loading && items.length === 0}
        emptyText={search && props.search ? props.search.emptyText : props.emptyText}
      />
      {dialog && <FormDialogOf declared={form} editing={dialog.editing} busy={actionLoading} onClose={() => setDialog(null)} onSave={(values) => void save(values)} />}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={() => void remove()}
        loading={actionLoading}
        title={props.deleteTitle}
        description={removing ? deleteQuestion(props.rowName(removing)) : undefined}
      />
    </ListPage>
  );
}
