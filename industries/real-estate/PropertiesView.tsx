// PropertiesView (/admin/real-estate/properties): the property list with its
// filters and pages, the add/edit dialog (a new single-unit property also
// carries its listing details), and the units dialog of a building.

import { useCallback, useEffect, useState } from 'react';
import { Building2, Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { filterClass, iconButton, ListPage } from '../../core/widgets/ListPage';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { addUnit, createProperty, deleteProperty, fetchOptions, fetchProperties, fetchPropertyDetail, selectRealEstate, updateProperty } from './store';
import type { RealEstateProperty } from './types';
import { CustomerPicker } from '../../core/widgets/CustomerPicker';
import { Badge, FilterToggle, OptionSelect, Pager, plainNumber, useCustomers } from './ui';

/** The amenities typed as one text: split at commas, trimmed, blanks dropped. */
export function amenitiesOf(text: string): string[] {
  return text.split(',').map((a) => a.trim()).filter(Boolean);
}

interface Form {
  title: string;
  propertyType: string;
  isMultiUnit: boolean;
  addressLine1: string;
  addressLine2: string;
  city: string;
  state: string;
  country: string;
  postalCode: string;
  owner: { id: string; name: string } | null;
  amenities: string;
  description: string;
  purpose: string;
  listPrice: string;
  bedrooms: string;
  bathrooms: string;
  areaSqFt: string;
  furnishing: string;
}

const emptyForm: Form = {
  title: '', propertyType: '', isMultiUnit: false, addressLine1: '', addressLine2: '', city: '', state: '', country: '', postalCode: '',
  owner: null, amenities: '', description: '', purpose: '', listPrice: '', bedrooms: '', bathrooms: '', areaSqFt: '', furnishing: '',
};

const set = (v: string) => (v.trim() ? v.trim() : undefined);
const num = (v: string) => (v.trim() && Number.isFinite(Number(v)) ? Number(v) : undefined);

/** The body of a save: optional fields only when set; listing details only for a new single unit. */
export function propertyBody(f: Form, editing: boolean, currency: string): Record<string, unknown> {
  const body: Record<string, unknown> = {
    title: f.title.trim(), propertyType: set(f.propertyType), isMultiUnit: f.isMultiUnit, addressLine1: f.addressLine1.trim(),
    city: f.city.trim(), country: f.country.trim(), addressLine2: set(f.addressLine2), state: set(f.state), postalCode: set(f.postalCode),
    description: set(f.description), ownerId: f.owner?.id,
  };
  const amenities = amenitiesOf(f.amenities);
  if (amenities.length) body.amenities = amenities;
  if (!editing && !f.isMultiUnit) {
    Object.assign(body, { purpose: set(f.purpose), listPrice: num(f.listPrice), currency, bedrooms: num(f.bedrooms), bathrooms: num(f.bathrooms), areaSqFt: num(f.areaSqFt), furnishing: set(f.furnishing) });
  }
  if (!editing) return Object.fromEntries(Object.entries(body).filter(([, v]) => v !== undefined));
  // An edit clears what the user emptied.
  delete body.isMultiUnit;
  body.amenities = amenities;
  return Object.fromEntries(Object.entries(body).map(([k, v]) => [k, v === undefined ? null : v]));
}

function PropertyDialog({ editing, onClose, onSaved }: { editing: RealEstateProperty | null; onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const { currency, symbol } = useCurrency();
  const { customers, reload } = useCustomers();
  const [f, setF] = useState<Form>(() =>
    editing
      ? { ...emptyForm, title: editing.title, propertyType: editing.propertyType ?? '', isMultiUnit: editing.isMultiUnit, addressLine1: editing.addressLine1, addressLine2: editing.addressLine2 ?? '', city: editing.city, state: editing.state ?? '', country: editing.country, postalCode: editing.postalCode ?? '', owner: editing.owner, amenities: (editing.amenities ?? []).join(', '), description: editing.description ?? '' }
      : emptyForm,
  );
  const [busy, setBusy] = useState(false);
  const edit = (patch: Partial<Form>) => setF((x) => ({ ...x, ...patch }));
  const ready = f.title.trim() && f.addressLine1.trim() && f.city.trim() && f.country.trim();
  const save = async () => {
    setBusy(true);
    const body = propertyBody(f, editing !== null, currency);
    const r = editing ? await dispatch(updateProperty({ id: editing.id, body })) : await dispatch(createProperty(body));
    setBusy(false);
    if (r.meta.requestStatus === 'rejected') {
      toast.error(editing ? 'Failed to update property' : 'Failed to create property');
      return;
    }
    toast.success(editing ? 'Property updated' : `Property ${(r.payload as RealEstateProperty).referenceNumber} created`);
    onSaved();
  };
  const text = (key: keyof Form, label: string, placeholder?: string) => (
    <div>
      <label htmlFor={`prop-${key}`} className={labelClass}>{label}</label>
      <input id={`prop-${key}`} className={fieldClass} placeholder={placeholder} value={f[key] as string} onChange={(e) => edit({ [key]: e.target.value } as Partial<Form>)} />
    </div>
  );
  return (
    <Modal
      wide
      title={editing ? 'Edit Property' : 'Add Property'}
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>Cancel</button>
          <button type="button" className={primaryButton} disabled={!ready || busy} onClick={() => void save()}>
            {busy ? 'Saving...' : editing ? 'Save Changes' : 'Add Property'}
          </button>
        </>
      }
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <div className="sm:col-span-2">{text('title', 'Title *', 'e.g. Sunrise Apartments')}</div>
        <OptionSelect label="Property Type" listType="property_type" value={f.propertyType} onChange={(v) => edit({ propertyType: v })} allowEmpty />
        {!editing && (
          <label className="flex items-center gap-2 text-sm sm:col-span-2">
            <input type="checkbox" checked={f.isMultiUnit} onChange={(e) => edit({ isMultiUnit: e.target.checked })} />
            This is a multi-unit building (add units individually after creating)
          </label>
        )}
        {text('addressLine1', 'Address Line 1 *')}
        {text('addressLine2', 'Address Line 2')}
        {text('city', 'City *')}
        {text('state', 'State')}
        {text('country', 'Country *')}
        {text('postalCode', 'Postal Code')}
        <div className="sm:col-span-2">
          <CustomerPicker label="Owner (optional)" placeholder="Search customer by name/phone, or leave blank if business-owned" customers={customers} reload={reload} value={f.owner} onChange={(owner) => edit({ owner })} />
        </div>
        <div className="sm:col-span-2">{text('amenities', 'Amenities (comma-separated)', 'Parking, Pool, Gym')}</div>
        <div className="sm:col-span-2">{text('description', 'Description')}</div>
        {!editing && !f.isMultiUnit && (
          <fieldset className="grid gap-3 rounded-lg border border-gray-200 p-3 sm:col-span-2 sm:grid-cols-2">
            <legend className="px-1 text-sm font-medium">Listing details (this property is a single unit)</legend>
            <OptionSelect label="Purpose" listType="purpose" value={f.purpose} onChange={(v) => edit({ purpose: v })} allowEmpty />
            <FormField id="prop-price" label="List Price">
              <div className="flex items-center gap-1"><span className="text-sm text-gray-500">{symbol}</span><input id="prop-price" type="number" min={0} className={fieldClass} value={f.listPrice} onChange={(e) => edit({ listPrice: e.target.value })} /></div>
            </FormField>
            <FormField id="prop-beds" label="Bedrooms"><input id="prop-beds" type="number" min={0} className={fieldClass} value={f.bedrooms} onChange={(e) => edit({ bedrooms: e.target.value })} /></FormField>
            <FormField id="prop-baths" label="Bathrooms"><input id="prop-baths" type="number" min={0} step={0.5} className={fieldClass} value={f.bathrooms} onChange={(e) => edit({ bathrooms: e.target.value })} /></FormField>
            <FormField id="prop-area" label="Area (sq ft)"><input id="prop-area" type="number" min={0} className={fieldClass} value={f.areaSqFt} onChange={(e) => edit({ areaSqFt: e.target.value })} /></FormField>
            <OptionSelect label="Furnishing" listType="furnishing" value={f.furnishing} onChange={(v) => edit({ furnishing: v })} allowEmpty />
          </fieldset>
        )}
      </div>
    </Modal>
  );
}

function UnitsDialog({ property, onClose, onChanged }: { property: RealEstateProperty; onClose: () => void; onChanged: () => void }) {
  const dispatch = useAppDispatch();
  const { currency } = useCurrency();
  const current = useAppSelector((s) => selectRealEstate(s).realEstateProperties.current);
  const [number, setNumber] = useState('');
  const [purpose, setPurpose] = useState('');
  const [price, setPrice] = useState('');
  const [beds, setBeds] = useState('');
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    void dispatch(fetchPropertyDetail(property.id));
  }, [dispatch, property.id]);
  const units = current?.id === property.id ? (current.units ?? []) : [];
  const add = async () => {
    setBusy(true);
    const body = Object.fromEntries(Object.entries({ unitNumber: set(number), purpose: set(purpose), listPrice: num(price), currency, bedrooms: num(beds) }).filter(([, v]) => v !== undefined));
    const r = await dispatch(addUnit({ id: property.id, body }));
    setBusy(false);
    if (r.meta.requestStatus === 'rejected') {
      toast.error('Failed to add unit');
      return;
    }
    toast.success('Unit added');
    setNumber('');
    setPrice('');
    setBeds('');
    void dispatch(fetchPropertyDetail(property.id));
    onChanged();
  };
  return (
    <Modal wide title={` Units — ${property.title}`} onClose={onClose}>
      <ul className="mb-4 divide-y rounded-lg border">
        {units.length === 0 && <li className="p-3 text-sm text-gray-500">No units yet.</li>}
        {units.map((u) => (
          <li key={u.id} className="flex items-center justify-between p-3 text-sm">
            <span>{u.unitNumber ? `Unit ${u.unitNumber}` : 'Unit'} · {u.purpose ?? '—'} · {currencySymbol(u.currency ?? currency)}{plainNumber(u.listPrice)}</span>
            <Badge tone={u.status === 'Available' ? 'green' : 'blue'}>{u.status}</Badge>
          </li>
        ))}
      </ul>
      <div className="font-medium">Add a unit</div>
      <div className="mt-2 grid gap-3 sm:grid-cols-2">
        <FormField id="unit-number" label="Unit Number"><input id="unit-number" className={fieldClass} placeholder="e.g. 101" value={number} onChange={(e) => setNumber(e.target.value)} /></FormField>
        <OptionSelect label="Purpose" listType="purpose" value={purpose} onChange={setPurpose} allowEmpty />
        <FormField id="unit-price" label="List Price"><input id="unit-price" type="number" min={0} className={fieldClass} value={price} onChange={(e) => setPrice(e.target.value)} /></FormField>
        <FormField id="unit-beds" label="Bedrooms"><input id="unit-beds" type="number" min={0} className={fieldClass} value={beds} onChange={(e) => setBeds(e.target.value)} /></FormField>
      </div>
      <div className="mt-3 flex justify-end">
        <button type="button" className={primaryButton} disabled={busy} onClick={() => void add()}>{busy ? 'Adding...' : 'Add Unit'}</button>
      </div>
    </Modal>
  );
}

export default function PropertiesView() {
  const dispatch = useAppDispatch();
  const store = useAppSelector((s) => selectRealEstate(s).realEstateProperties);
  const types = useAppSelector((s) => selectRealEstate(s).realEstatePropertyOptions.byListType.property_type);
  const [filters, setFilters] = useState({ propertyType: '', city: '', status: '', search: '' });
  const [showFilters, setShowFilters] = useState(false);
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(20);
  const [dialog, setDialog] = useState<{ editing: RealEstateProperty | null } | null>(null);
  const [units, setUnits] = useState<RealEstateProperty | null>(null);
  const load = useCallback(() => void dispatch(fetchProperties({ page, limit, ...filters })), [dispatch, page, limit, filters]);
  useEffect(load, [load]);
  useEffect(() => {
    void dispatch(fetchOptions('property_type'));
  }, [dispatch]);
  const filter = (patch: Partial<typeof filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const filtered = Object.values(filters).some(Boolean);
  const remove = async (p: RealEstateProperty) => {
    const r = await dispatch(deleteProperty(p.id));
    if (r.meta.requestStatus === 'rejected') toast.error('Failed to delete property');
    else {
      toast.success('Property deleted');
      load();
    }
  };
  const columns: DataTableColumn<RealEstateProperty>[] = [
    { header: 'Ref #', cell: (p) => p.referenceNumber, nowrap: true },
    { header: 'Title', cell: (p) => p.title },
    { header: 'Type', cell: (p) => p.propertyType ?? '—' },
    { header: 'Location', cell: (p) => (p.state ? `${p.city}, ${p.state}` : p.city) },
    { header: 'Units', cell: (p) => (p.isMultiUnit ? <button type="button" className="text-blue-600" onClick={() => setUnits(p)}>{p.totalUnits} {p.totalUnits === 1 ? 'unit' : 'units'}</button> : 'Single') },
    { header: 'Status', cell: (p) => <Badge tone={p.status === 'Active' ? 'green' : 'gray'}>{p.status}</Badge> },
    {
      header: 'Actions',
      pinned: true,
      cell: (p) => (
        <div className="flex gap-1">
          {p.isMultiUnit && <button type="button" aria-label="Manage units" className={iconButton} onClick={() => setUnits(p)}><Building2 className="h-4 w-4" /></button>}
          <button type="button" aria-label="Edit" className={iconButton} onClick={() => setDialog({ editing: p })}><Pencil className="h-4 w-4" /></button>
          <button type="button" aria-label="Delete" className={iconButton} onClick={() => void remove(p)}><Trash2 className="h-4 w-4" /></button>
        </div>
      ),
    },
  ];
  return (
    <ListPage title="Real Estate Properties" subtitle="Manage property listings and their units" addLabel=" Add Property" onAdd={() => setDialog({ editing: null })} actions={<FilterToggle open={showFilters} onToggle={() => setShowFilters((v) => !v)} />}>
      {showFilters && (
        <div className="flex flex-wrap gap-2">
          <select aria-label="Type" className={filterClass} value={filters.propertyType} onChange={(e) => filter({ propertyType: e.target.value })}>
            <option value="">All Types</option>
            {types.map((t) => <option key={t.id} value={t.name}>{t.name}</option>)}
          </select>
          <input aria-label="City" placeholder="City" className={filterClass} value={filters.city} onChange={(e) => filter({ city: e.target.value })} />
          <select aria-label="Status" className={filterClass} value={filters.status} onChange={(e) => filter({ status: e.target.value })}>
            <option value="">All Statuses</option>
            <option>Active</option>
            <option>Archived</option>
          </select>
          <input aria-label="Search" placeholder="Search title/reference/address..." className={filterClass} value={filters.search} onChange={(e) => filter({ search: e.target.value })} />
          <button type="button" className={outlineButton} onClick={() => filter({ propertyType: '', city: '', status: '', search: '' })}>Clear</button>
        </div>
      )}
      <DataTable columns={columns} rows={store.items} rowKey={(p) => p.id} loading={store.loading} emptyText={filtered ? 'No properties match the selected filters.' : 'No properties added yet.'} />
      <Pager page={page} limit={limit} total={store.total} onPage={setPage} onLimit={(l) => { setLimit(l); setPage(1); }} />
      {dialog && <PropertyDialog editing={dialog.editing} onClose={() => setDialog(null)} onSaved={() => { setDialog(null); load(); }} />}
      {units && <UnitsDialog property={units} onClose={() => setUnits(null)} onChanged={load} />}
    </ListPage>
  );
}
