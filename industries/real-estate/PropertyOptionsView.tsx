// PropertyOptionsView (/admin/real-estate/property-options): the three
// dropdown lists that describe properties and units.

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft, Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { iconButton } from '../../core/widgets/ListPage';
import { fieldClass, Modal, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { createOption, deleteOption, fetchOptions, selectRealEstate, updateOption } from './store';
import type { OptionListType, PropertyOption } from './types';

const tabs: { type: OptionListType; tab: string; item: string }[] = [
  { type: 'property_type', tab: 'Property Types', item: 'Property Type' },
  { type: 'purpose', tab: 'Purpose', item: 'Purpose' },
  { type: 'furnishing', tab: 'Furnishing', item: 'Furnishing Option' },
];

export default function PropertyOptionsView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const lists = useAppSelector((s) => selectRealEstate(s).realEstatePropertyOptions);
  const [active, setActive] = useState(tabs[0]);
  const [dialog, setDialog] = useState<null | { editing: PropertyOption | null }>(null);
  const [removing, setRemoving] = useState<PropertyOption | null>(null);
  const [name, setName] = useState('');
  useEffect(() => {
    void dispatch(fetchOptions(active.type));
  }, [dispatch, active.type]);
  const save = async () => {
    if (!name.trim() || !dialog) return;
    const r = dialog.editing ? await dispatch(updateOption({ id: dialog.editing.id, name: name.trim() })) : await dispatch(createOption({ listType: active.type, name: name.trim() }));
    if (r.meta.requestStatus === 'rejected') return toast.error(`Failed to save ${active.item.toLowerCase()}`);
    toast.success(`${active.item} ${dialog.editing ? 'updated' : 'added'}`);
    setDialog(null);
  };
  const remove = async (o: PropertyOption) => {
    const r = await dispatch(deleteOption(o));
    if (r.meta.requestStatus === 'rejected') return toast.error(`Failed to delete ${active.item.toLowerCase()}`);
    toast.success(`${active.item} deleted`);
    setRemoving(null);
  };
  return (
    <div className="space-y-4 p-6">
      <div className="flex items-start gap-3">
        <button type="button" aria-label="Back" className={outlineButton} onClick={() => navigate(-1)}><ArrowLeft className="h-4 w-4" /></button>
        <div>
          <h1 className="text-2xl font-semibold">Property Options</h1>
          <p className="text-sm text-gray-500">Manage the Property Type, Purpose, and Furnishing dropdowns shown when adding a property or unit</p>
        </div>
      </div>
      <div role="tablist" className="flex gap-2 border-b">
        {tabs.map((t) => (
          <button key={t.type} role="tab" type="button" aria-selected={t.type === active.type} className={`px-3 py-2 text-sm ${t.type === active.type ? 'border-b-2 border-blue-600 font-medium' : 'text-gray-500'}`} onClick={() => setActive(t)}>{t.tab}</button>
        ))}
      </div>
      <button type="button" className={primaryButton} onClick={() => { setName(''); setDialog({ editing: null }); }}><Plus className="h-4 w-4" /> Add {active.item}</button>
      <DataTable
        columns={[
          { header: active.item, cell: (o: PropertyOption) => o.name },
          { header: 'Actions', pinned: true, cell: (o: PropertyOption) => (
            <div className="flex gap-1">
              <button type="button" aria-label="Edit" className={iconButton} onClick={() => { setName(o.name); setDialog({ editing: o }); }}><Pencil className="h-4 w-4" /></button>
              <button type="button" aria-label="Delete" className={iconButton} onClick={() => setRemoving(o)}><Trash2 className="h-4 w-4" /></button>
            </div>
          ) },
        ]}
        rows={lists.byListType[active.type]}
        rowKey={(o) => o.id}
        loading={lists.loading}
        emptyText={`No ${active.item.toLowerCase()} options yet.`}
      />
      {dialog && (
        <Modal title={`${dialog.editing ? 'Edit' : 'Add'} ${active.item}`} onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} disabled={!name.trim()} onClick={() => void save()}>{dialog.editing ? 'Save' : 'Add'}</button></>}>
          <input aria-label={active.item} className={fieldClass} placeholder={`e.g. ${active.item}`} value={name} onChange={(e) => setName(e.target.value)} onKeyDown={(e) => e.key === 'Enter' && void save()} />
        </Modal>
      )}
      {removing && (
        <Modal title={`Delete ${active.item}`} onClose={() => setRemoving(null)} footer={<><button type="button" className={outlineButton} onClick={() => setRemoving(null)}>Cancel</button><button type="button" className={primaryButton} onClick={() => void remove(removing)}>Delete</button></>}>
          <p>Delete "{removing.name}"? Existing properties/units keep their current value.</p>
        </Modal>
      )}
    </div>
  );
}
