// The patient dialog ("Add New Patient" / "Edit Patient"): the record, the
// age that stands for a date of birth, and the PDFs and images, each shown
// at once from a local preview and uploaded on save.

import { useEffect, useRef, useState } from 'react';
import { Eye, Maximize2, X } from 'lucide-react';
import { uploadFile } from '../../core/api/uploads';
import { toast } from '../../core/feedback/toast';
import { fieldClass, labelClass, Modal, FormField, ModalButtons } from '../../core/widgets/Modal';
import { isPhoneValid, PhoneInput } from '../../core/widgets/PhoneInput';
import { savePatient } from './api';
import { ageOf, birthDateFor } from './clinic';
import { FilePreviewDialog, type PreviewFile } from './FilePreviewDialog';
import type { Patient } from './types';

interface Held {
  url: string;
  name: string;
  file?: File;
}

const BloodTypes = ['A+', 'A-', 'B+', 'B-', 'O+', 'O-', 'AB+', 'AB-'];
const lastSegment = (url: string) => url.split('/').filter(Boolean).pop() || 'File';

/** Uploads each local file; keeps stored ones; drops a refused upload silently. */
async function storeAll(list: Held[]): Promise<string[]> {
  const out = await Promise.all(
    list.map(async (h) => {
      if (!h.file) return h.url;
      const stored = await uploadFile(h.file, { private: true });
      return stored ? stored.key : null;
    }),
  );
  return out.filter((v): v is string => v !== null);
}

export function PatientDialog({ editing, onClose, onSaved }: { editing: Patient | null; onClose: () => void; onSaved: () => void }) {
  const age = ageOf(editing?.dateOfBirth);
  const [name, setName] = useState(editing?.name ?? '');
  const [ageText, setAgeText] = useState(age !== null ? String(age) : '');
  const [gender, setGender] = useState(editing?.gender ?? '');
  const [phone, setPhone] = useState(editing?.phone ?? '');
  const [email, setEmail] = useState(editing?.email ?? '');
  const [bloodType, setBloodType] = useState(editing?.bloodType ?? '');
  const [history, setHistory] = useState(editing?.medicalHistory ?? '');
  const [docs, setDocs] = useState<Held[]>(() => (editing?.documents ?? []).map((d) => ({ url: d.url, name: d.name || lastSegment(d.url) })));
  const [images, setImages] = useState<Held[]>(() => (editing?.images ?? []).map((d) => ({ url: d.url, name: d.name || lastSegment(d.url) })));
  const [saving, setSaving] = useState(false);
  const [preview, setPreview] = useState<{ files: PreviewFile[]; start: number } | null>(null);
  const locals = useRef<string[]>([]);
  useEffect(() => () => locals.current.forEach((u) => URL.revokeObjectURL(u)), []);

  const pick = (files: FileList | null, into: (f: (list: Held[]) => Held[]) => void) => {
    if (!files) return;
    const added = Array.from(files).map((file) => {
      const url = URL.createObjectURL(file);
      locals.current.push(url);
      return { url, name: file.name, file };
    });
    into((list) => [...list, ...added]);
  };

  const phoneOk = isPhoneValid(phone);
  const submit = async () => {
    if (!phoneOk) {
      toast.error('Please enter a valid phone number');
      return;
    }
    if (!name.trim()) return;
    setSaving(true);
    const [documentUrls, imageUrls] = await Promise.all([storeAll(docs), storeAll(images)]);
    const body: Record<string, unknown> = { name: name.trim(), gender, phone, email, medicalHistory: history, documentUrls, imageUrls };
    if (bloodType) body.bloodType = bloodType;
    const dob = birthDateFor(ageText);
    if (dob) body.dateOfBirth = dob;
    const result = await savePatient(body, editing?.id);
    setSaving(false);
    if (!result.ok) {
      toast.error(result.message);
      return;
    }
    onSaved();
  };

  const fileList = (list: Held[], remove: (i: number) => void, kind: 'pdf' | 'image') => (
    <div className="mt-2 flex flex-wrap gap-2">
      {list.map((h, i) =>
        kind === 'image' ? (
          <div key={h.url} className="relative h-16 w-16 overflow-hidden rounded border">
            {h.file ? <img src={h.url} alt={h.name} className="h-full w-full object-cover" /> : <span className="block p-1 text-[10px]">{h.name}</span>}
            <button type="button" aria-label={`Enlarge ${h.name}`} className="absolute bottom-0 left-0 bg-white/80" onClick={() => setPreview({ files: list, start: i })}>
              <Maximize2 className="h-3 w-3" />
            </button>
            <button type="button" aria-label={`Remove ${h.name}`} className="absolute right-0 top-0 bg-white/80" onClick={() => remove(i)}>
              <X className="h-3 w-3" />
            </button>
          </div>
        ) : (
          <span key={h.url} className="inline-flex items-center gap-1 rounded-full bg-gray-100 px-2 py-1 text-xs">
            {h.file ? h.name : lastSegment(h.url)}
            <button type="button" className="text-blue-600 underline" onClick={() => setPreview({ files: list, start: i })}>
              <Eye className="inline h-3 w-3" /> Preview PDF
            </button>
            <button type="button" aria-label={`Remove ${h.name}`} onClick={() => remove(i)}>
              <X className="h-3 w-3" />
            </button>
          </span>
        ),
      )}
    </div>
  );

  return (
    <Modal
      wide
      title={editing ? 'Edit Patient' : 'Add New Patient'}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} disabled={saving || !phoneOk} confirm={saving ? 'Saving...' : editing ? 'Update Patient' : 'Add Patient'} />}
    >
      <div className="grid grid-cols-2 gap-4">
        <FormField id="pt-name" label="Full Name *">
          <input id="pt-name" className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />
        </FormField>
        <FormField id="pt-age" label="Age *">
          <input id="pt-age" type="number" placeholder="35" className={fieldClass} value={ageText} onChange={(e) => setAgeText(e.target.value)} />
        </FormField>
        <FormField id="pt-gender" label="Gender *">
          <select id="pt-gender" className={fieldClass} value={gender} onChange={(e) => setGender(e.target.value)}>
            <option value="">Select gender</option>
            {['Male', 'Female', 'Other'].map((g) => (
              <option key={g}>{g}</option>
            ))}
          </select>
        </FormField>
        <FormField id="pt-phone" label="Phone *">
          <PhoneInput id="pt-phone" value={phone} onChange={setPhone} />
        </FormField>
        <FormField id="pt-email" label="Email">
          <input id="pt-email" type="email" placeholder="patient@example.com" className={fieldClass} value={email} onChange={(e) => setEmail(e.target.value)} />
        </FormField>
        <FormField id="pt-blood" label="Blood Type">
          <select id="pt-blood" className={fieldClass} value={bloodType} onChange={(e) => setBloodType(e.target.value)}>
            <option value="">Select blood type</option>
            {BloodTypes.map((b) => (
              <option key={b}>{b}</option>
            ))}
          </select>
        </FormField>
        <div className="col-span-2">
          <label htmlFor="pt-history" className={labelClass}>Medical Conditions</label>
          <textarea id="pt-history" placeholder="List any existing conditions" className={fieldClass} value={history} onChange={(e) => setHistory(e.target.value)} />
        </div>
      </div>
      <h3 className="mt-4 font-semibold">Documents &amp; Files</h3>
      <div className="mt-2 grid grid-cols-2 gap-4">
        <div>
          <span className={labelClass}>Patient Records (PDF)</span>
          <label className="block cursor-pointer rounded border-2 border-dashed p-4 text-center text-sm text-gray-500">
            Click to upload PDFs
            <input type="file" accept=".pdf" multiple className="hidden" aria-label="Patient Records (PDF)" onChange={(e) => pick(e.target.files, setDocs)} />
          </label>
          {fileList(docs, (i) => setDocs((l) => l.filter((_, k) => k !== i)), 'pdf')}
        </div>
        <div>
          <span className={labelClass}>X-Rays / Medical Images</span>
          <label className="block cursor-pointer rounded border-2 border-dashed p-4 text-center text-sm text-gray-500">
            Click to upload images
            <input type="file" accept="image/*" multiple className="hidden" aria-label="X-Rays / Medical Images" onChange={(e) => pick(e.target.files, setImages)} />
          </label>
          {fileList(images, (i) => setImages((l) => l.filter((_, k) => k !== i)), 'image')}
        </div>
      </div>
      {preview && <FilePreviewDialog files={preview.files} start={preview.start} onClose={() => setPreview(null)} />}
    </Modal>
  );
}
