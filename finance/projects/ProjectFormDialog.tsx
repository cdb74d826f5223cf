// ProjectFormDialog: "New Project" or "Edit Project" in two steps
// ("Project Details", "Additional Details"); the fields of step two follow
// the chosen category. A refusal keeps the dialog open with the service's
// message in a toast.

import { useEffect, useState } from 'react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { Field } from '../../core/widgets/ListPage';
import { Modal, fieldClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { PhoneInput, isPhoneValid } from '../../core/widgets/PhoneInput';
import { fetchPayrollStaff } from '../../people/payroll/payroll-store';
import { clientBody, projectClientOperations } from '../project-clients/project-clients-store';
import { amountText } from '../expenses/types';
import { createProject, marketplaceOperations, updateProject, type ProjectBody } from './projects-store';
import { ProjectCategoryTable, ProjectStatuses, categoryOf, type Project } from './types';

interface Draft {
  name: string;
  status: string;
  category: string;
  projectClientId: string;
  startDate: string;
  endDate: string;
  incomeMode: string;
  marketplace: string;
  accountCode: string;
  monthlyRevenuePlan: string;
  monthlyProfitPlan: string;
  serviceCharge: string;
  assigneeIds: string[];
  estimatedBudget: string;
  description: string;
}

function draftOf(project: Project | null): Draft {
  if (!project)
    return { name: '', status: 'Active', category: 'ecommerce', projectClientId: '', startDate: '', endDate: '', incomeMode: '', marketplace: '', accountCode: '', monthlyRevenuePlan: '', monthlyProfitPlan: '', serviceCharge: '', assigneeIds: [], estimatedBudget: '', description: '' };
  const zeroBlank = (v: unknown) => (Number(v) ? amountText(v) : '');
  return {
    name: project.name,
    status: project.status,
    category: categoryOf(project.category).key,
    projectClientId: project.projectClient?.id ?? '',
    startDate: project.startDate ?? '',
    endDate: project.endDate ?? '',
    incomeMode: project.incomeMode ?? '',
    marketplace: project.marketplace ?? '',
    accountCode: project.accountCode ?? '',
    monthlyRevenuePlan: zeroBlank(project.monthlyRevenuePlan),
    monthlyProfitPlan: zeroBlank(project.monthlyProfitPlan),
    serviceCharge: zeroBlank(project.serviceCharge),
    assigneeIds: (project.assignees ?? []).map((a) => a.id),
    estimatedBudget: zeroBlank(project.estimatedBudget),
    description: project.description ?? '',
  };
}

/** The request body: empty fields left out. */
export function projectBody(d: Draft, project: Project | null): ProjectBody {
  const body: ProjectBody = { name: d.name.trim(), category: d.category, assigneeIds: d.assigneeIds, isMilestone: project?.isMilestone ?? false };
  const text = (key: 'description' | 'status' | 'startDate' | 'endDate' | 'projectClientId' | 'marketplace' | 'accountCode' | 'incomeMode', v: string) => {
    if (v.trim()) body[key] = v.trim();
  };
  text('description', d.description);
  text('status', d.status);
  text('startDate', d.startDate);
  text('endDate', d.endDate);
  text('projectClientId', d.projectClientId);
  text('incomeMode', d.incomeMode);
  const ecommerce = d.category === 'ecommerce';
  if (ecommerce) {
    text('marketplace', d.marketplace);
    text('accountCode', d.accountCode);
  }
  const number = (key: 'estimatedBudget' | 'monthlyRevenuePlan' | 'monthlyProfitPlan' | 'serviceCharge', v: string) => {
    if (v.trim() !== '') body[key] = Number(v);
  };
  number('estimatedBudget', d.estimatedBudget);
  if (ecommerce) {
    number('monthlyRevenuePlan', d.monthlyRevenuePlan);
    number('monthlyProfitPlan', d.monthlyProfitPlan);
    number('serviceCharge', d.serviceCharge);
  }
  return body;
}

function AddClientDialog({ onClose, onAdded }: { onClose: () => void; onAdded: (id: string) => void }) {
  const dispatch = useAppDispatch();
  const busy = useAppSelector((s) => s.admin.projectClients.actionLoading);
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const add = async () => {
    if (phone && !isPhoneValid(phone)) {
      toast.error('Please enter a valid phone number');
      return;
    }
    const result = await dispatch(projectClientOperations.create(clientBody({ name, phone })));
    if (projectClientOperations.create.rejected.match(result)) {
      toast.error((result.payload as string) || 'Failed to add client');
      return;
    }
    const made = (result.payload as { data?: { id?: string } } | null)?.data;
    toast.success('Client added');
    await dispatch(projectClientOperations.fetch());
    if (made?.id) onAdded(String(made.id));
    onClose();
  };
  return (
    <Modal
      title="Add New Client"
      onClose={onClose}
      footer={
        <button type="button" className={primaryButton} disabled={!name.trim() || !isPhoneValid(phone) || busy} onClick={() => void add()}>
          {busy ? 'Adding...' : 'Add Client'}
        </button>
      }
    >
      <div className="space-y-3">
        <Field label="Client Name *">{(id) => <input id={id} className={fieldClass} placeholder="e.g. ABC Retail Ltd" value={name} onChange={(e) => setName(e.target.value)} />}</Field>
        <Field label="Phone">{(id) => <PhoneInput id={id} placeholder="+92 300 0000000" value={phone} onChange={setPhone} />}</Field>
      </div>
    </Modal>
  );
}

export function ProjectFormDialog({ project, onClose, onSaved }: { project: Project | null; onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const clients = useAppSelector((s) => s.admin.projectClients.items);
  const marketplaces = useAppSelector((s) => s.admin.projectMarketplaces.items);
  const staff = useAppSelector((s) => s.admin.payroll.staff);
  const busy = useAppSelector((s) => s.admin.projects.actionLoading);
  const [draft, setDraft] = useState<Draft>(() => draftOf(project));
  const [step, setStep] = useState<1 | 2>(1);
  const [addingClient, setAddingClient] = useState(false);

  useEffect(() => {
    void dispatch(projectClientOperations.fetch());
    void dispatch(marketplaceOperations.fetch());
    void dispatch(fetchPayrollStaff());
  }, [dispatch]);

  const set = (patch: Partial<Draft>) => setDraft((d) => ({ ...d, ...patch }));
  const category = categoryOf(draft.category);
  const mode = draft.incomeMode || category.mode;

  const save = async () => {
    const body = projectBody(draft, project);
    const result = project ? await dispatch(updateProject({ id: project.id, body })) : await dispatch(createProject(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to save');
      return;
    }
    toast.success(project ? 'Project updated' : 'Project created');
    onSaved();
  };

  const steps = (
    <ol className="mb-4 flex gap-4 text-sm">
      {['Project Details', 'Additional Details'].map((label, i) => (
        <li key={label} className={step === i + 1 ? 'font-semibold text-blue-700' : 'text-gray-500'}>
          {i + 1}. {label}
        </li>
      ))}
    </ol>
  );

  return (
    <>
      <Modal
        wide
        title={project ? 'Edit Project' : 'New Project'}
        onClose={onClose}
        footer={
          step === 1 ? (
            <>
              <button type="button" className={outlineButton} onClick={onClose}>
                Cancel
              </button>
              <button type="button" className={primaryButton} disabled={!draft.name.trim()} onClick={() => setStep(2)}>
                Next →
              </button>
            </>
          ) : (
            <>
              <button type="button" className={outlineButton} onClick={() => setStep(1)}>
                ← Back
              </button>
              <button type="button" className={primaryButton} disabled={busy || !draft.name.trim()} onClick={() => void save()}>
                {busy ? 'Saving...' : project ? 'Save Changes' : 'Create Project'}
              </button>
            </>
          )
        }
      >
        {steps}
        {step === 1 ? (
          <div className="space-y-3">
            <Field label="Project / Store Name *">{(id) => <input id={id} className={fieldClass} value={draft.name} onChange={(e) => set({ name: e.target.value })} />}</Field>
            <div className="grid grid-cols-2 gap-3">
              <Field label="Status">
                {(id) => (
                  <select id={id} className={fieldClass} value={draft.status} onChange={(e) => set({ status: e.target.value })}>
                    {ProjectStatuses.map((s) => (
                      <option key={s}>{s}</option>
                    ))}
                  </select>
                )}
              </Field>
              <Field label="Category *">
                {(id) => (
                  <select id={id} className={fieldClass} value={draft.category} onChange={(e) => set({ category: e.target.value, incomeMode: '' })}>
                    {ProjectCategoryTable.map((c) => (
                      <option key={c.key} value={c.key}>
                        {c.label}
                      </option>
                    ))}
                  </select>
                )}
              </Field>
            </div>
            <Field label="Client">
              {(id) => (
                <div className="flex gap-2">
                  <select id={id} className={fieldClass} value={draft.projectClientId} onChange={(e) => set({ projectClientId: e.target.value })}>
                    <option value="">No client</option>
                    {clients.map((c) => (
                      <option key={c.id} value={c.id}>
                        {c.name}
                        {c.company ? ` — ${c.company}` : ''}
                      </option>
                    ))}
                  </select>
                  <button type="button" className={outlineButton} onClick={() => setAddingClient(true)}>
                    Add new
                  </button>
                </div>
              )}
            </Field>
            <div className="grid grid-cols-2 gap-3">
              <Field label="Start Date">{(id) => <input id={id} type="date" className={fieldClass} value={draft.startDate} onChange={(e) => set({ startDate: e.target.value })} />}</Field>
              <Field label={<>End Date <span className="text-xs text-gray-500">(leave blank if ongoing)</span></>}>
                {(id) => <input id={id} type="date" className={fieldClass} value={draft.endDate} onChange={(e) => set({ endDate: e.target.value })} />}
              </Field>
            </div>
          </div>
        ) : (
          <div className="space-y-3">
            <p className="rounded-md bg-blue-50 px-3 py-2 text-sm text-blue-800">
              <strong>{category.label}</strong> — the fields below are shown based on this category.
            </p>
            {category.mode !== 'recurring' && (
              <fieldset>
                <legend className="mb-1 text-sm font-medium">Income Type</legend>
                <div className="flex gap-4 text-sm">
                  {[
                    ['fixed', 'Fixed Amount'],
                    ['milestone', 'Milestone Based'],
                  ].map(([value, label]) => (
                    <label key={value} className="inline-flex items-center gap-2">
                      <input type="checkbox" checked={mode === value} onChange={() => set({ incomeMode: value })} />
                      {label}
                    </label>
                  ))}
                </div>
              </fieldset>
            )}
            {draft.category === 'ecommerce' && (
              <div className="grid grid-cols-2 gap-3">
                <Field label="Marketplace / Channel">
                  {(id) => (
                    <select id={id} className={fieldClass} value={draft.marketplace} onChange={(e) => set({ marketplace: e.target.value })}>
                      <option value="">Select platform</option>
                      {marketplaces.map((m) => (
                        <option key={m.id} value={m.name}>
                          {m.name}
                        </option>
                      ))}
                      {draft.marketplace && !marketplaces.some((m) => m.name === draft.marketplace) && <option value={draft.marketplace}>{draft.marketplace}</option>}
                    </select>
                  )}
                </Field>
                <Field label="Account Code">{(id) => <input id={id} className={fieldClass} placeholder="e.g. ACC-001" value={draft.accountCode} onChange={(e) => set({ accountCode: e.target.value })} />}</Field>
                <Field label="Monthly Sales Plan">{(id) => <input id={id} type="number" min={0} className={fieldClass} placeholder="Target sales" value={draft.monthlyRevenuePlan} onChange={(e) => set({ monthlyRevenuePlan: e.target.value })} />}</Field>
                <Field label="Monthly Profit Plan">{(id) => <input id={id} type="number" min={0} className={fieldClass} placeholder="Optional" value={draft.monthlyProfitPlan} onChange={(e) => set({ monthlyProfitPlan: e.target.value })} />}</Field>
                <Field label="Service Charge %">{(id) => <input id={id} type="number" min={0} max={100} className={fieldClass} placeholder="e.g. 15" value={draft.serviceCharge} onChange={(e) => set({ serviceCharge: e.target.value })} />}</Field>
              </div>
            )}
            <Field label="Assigned Team">
              {(id) => (
                <div>
                  <select id={id} multiple className={`${fieldClass} h-24`} aria-placeholder="Select team members..." value={draft.assigneeIds}
                    onChange={(e) => set({ assigneeIds: Array.from(e.target.selectedOptions).map((o) => o.value) })}>
                    {staff.map((s) => (
                      <option key={s.id} value={s.id}>
                        {s.fullName}
                      </option>
                    ))}
                  </select>
                  <p className="mt-1 text-xs text-gray-500">Everyone assigned is equal — no lead/role distinction.</p>
                </div>
              )}
            </Field>
            <Field label={mode === 'fixed' ? 'Project Amount' : 'Estimated Budget'}>
              {(id) => (
                <input id={id} type="number" min={0} className={fieldClass} placeholder={mode === 'fixed' ? 'Total charge for this project' : 'Optional'} value={draft.estimatedBudget}
                  onChange={(e) => set({ estimatedBudget: e.target.value })} />
              )}
            </Field>
            <Field label="Description">{(id) => <textarea id={id} rows={2} className={fieldClass} placeholder="Optional description" value={draft.description} onChange={(e) => set({ description: e.target.value })} />}</Field>
          </div>
        )}
      </Modal>
      {addingClient && <AddClientDialog onClose={() => setAddingClient(false)} onAdded={(id) => set({ projectClientId: id })} />}
    </>
  );
}
