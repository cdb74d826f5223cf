// SheetConnectionWizard: a view's Google Sheet link, of a module (customers,
// products) or of one project. Shows the status chip of the link (sync,
// change, disconnect for managers) or "Connect Sheet", and the three-step
// dialog: Google account, spreadsheet and tab(s), column mapping. A project's
// link may sync several tabs, starts its mapping from the first tab's headers
// and warns when no tax column is mapped. Coming back from the Google
// sign-in, the page carries "googleConnected" or "googleError", handled once
// here.

import { useEffect, useMemo, useState } from 'react';
import { useSelector } from 'react-redux';
import { AlertTriangle, Check, FileSpreadsheet, Loader2, RefreshCw, Repeat, Unlink, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch } from '../../core/store/hooks';
import {
  clearConnection,
  clearTabs,
  disconnectSheetAccount,
  fetchModuleConnection,
  fetchOwnerConnections,
  fetchSheetAuthUrl,
  fetchSheetPreview,
  fetchSheetStatus,
  fetchSheetTabs,
  fetchSpreadsheets,
  removeSheetConnection,
  saveSheetConnection,
  selectGoogleSheets,
  setOauthConnected,
  syncSheetConnection,
} from './google-sheets-store';
import { sheetTemplate, syncedAgo } from './sheet-template';
import { downloadWorkbook, type SheetSpec } from './spreadsheet';
import { defaultMapping, flatMapping, SheetFields, type ColumnMapping, type SheetField, type SheetModule, type SpreadsheetEntry } from './types';

/** What a link maps and says; `moduleSheetLink` gives it for a module. */
export interface SheetLinkSpec {
  module: string;
  /** The dialog's title after "Connect Google Sheet — ". */
  title: string;
  /** What rows are, in the texts: "customers", "sales". */
  noun: string;
  singular: string;
  /** The page the Google sign-in returns to. */
  returnTo: string;
  fields: readonly SheetField[];
  defaults: ColumnMapping;
  template: () => SheetSpec;
  tip: string;
  statusNote: string | null;
  /** A project's link. */
  project?: {
    id: string;
    /** The mapping found from the first chosen tab's first rows. */
    autoMap: (rows: readonly (readonly unknown[])[]) => ColumnMapping;
    /** The mapping as saved (a project's category fields inside "extra"). */
    body: (mapping: ColumnMapping) => Record<string, string | ColumnMapping>;
    /** A field whose missing column asks first ("taxAmount"). */
    taxField?: string;
    onConnected?: () => void;
    onSynced?: () => void;
  };
}

const Titles: Record<SheetModule, string> = { customers: 'Customers', products: 'Products' };
const Singular: Record<SheetModule, string> = { customers: 'customer', products: 'product' };

export function moduleSheetLink(module: SheetModule): SheetLinkSpec {
  return {
    module,
    title: Titles[module],
    noun: module,
    singular: Singular[module],
    returnTo: `/admin/${module}`,
    fields: SheetFields[module],
    defaults: defaultMapping(module),
    template: () => sheetTemplate(module),
    tip:
      module === 'customers'
        ? ' Row 1 should be headers. Customer data starts from row 2. New rows are added automatically every 15 minutes.'
        : ' Row 1 should be headers. Product data starts from row 2. If SKU is left blank, one will be auto-generated.',
    statusNote: module === 'products' ? ' Use "active", "pending", or "inactive". Anything else defaults to "active".' : null,
  };
}

export type SheetConnectionWizardProps = ({ module: SheetModule; link?: undefined } | { link: SheetLinkSpec; module?: undefined }) & {
  /** Whether the user may connect, sync, change or remove the link. */
  canManage: boolean;
};

type Step = 'loading' | 'account' | 'pick' | 'map';

const StepLabels: [Exclude<Step, 'loading'>, string][] = [
  ['account', 'Google Account'],
  ['pick', 'Pick Sheet'],
  ['map', 'Map Columns'],
];

const Letters = Array.from({ length: 26 }, (_, i) => String.fromCharCode(65 + i));

/** Takes "googleConnected" or "googleError" off the address, replacing the history entry. */
function takeReturnQuery(): { connected: boolean; error: string | null } {
  const url = new URL(window.location.href);
  const connected = url.searchParams.has('googleConnected');
  const error = url.searchParams.get('googleError');
  if (connected || error !== null) {
    url.searchParams.delete('googleConnected');
    url.searchParams.delete('googleError');
    window.history.replaceState(window.history.state, '', `${url.pathname}${url.search}${url.hash}`);
  }
  return { connected, error };
}

export function SheetConnectionWizard(props: SheetConnectionWizardProps) {
  const { canManage } = props;
  const spec = props.link ?? moduleSheetLink(props.module);
  const { module, project } = spec;
  const projectId = project?.id;
  const dispatch = useAppDispatch();
  const sheets = useSelector(selectGoogleSheets);
  const [open, setOpen] = useState(false);
  const [step, setStep] = useState<Step>('loading');
  const [spreadsheet, setSpreadsheet] = useState<SpreadsheetEntry | null>(null);
  const [tab, setTab] = useState<string | null>(null);
  const [chosenTabs, setChosenTabs] = useState<string[]>([]);
  const [mapping, setMapping] = useState<ColumnMapping>({});
  const [readingHeaders, setReadingHeaders] = useState(false);
  const [sheetSearch, setSheetSearch] = useState('');
  const [tabSearch, setTabSearch] = useState('');
  const connection = projectId ? (sheets.connections[0] ?? null) : sheets.moduleConnection;

  const loadConnection = () => (projectId ? dispatch(fetchOwnerConnections(projectId)) : dispatch(fetchModuleConnection(module)));

  useEffect(() => {
    void dispatch(fetchSheetStatus());
    // Another project's links are not this one's, even until the list arrives.
    if (projectId) dispatch(clearConnection());
    void (projectId ? dispatch(fetchOwnerConnections(projectId)) : dispatch(fetchModuleConnection(module)));
    const back = takeReturnQuery();
    if (back.connected) {
      toast.success('Google account connected!');
      dispatch(setOauthConnected(null));
      setOpen(true);
      setStep('pick');
      void dispatch(fetchSpreadsheets());
    } else if (back.error !== null) {
      toast.error(`Google connection failed: ${back.error.replace(/_/g, ' ')}`);
    }
  }, [dispatch, module, projectId]);

  const goPick = () => {
    setStep('pick');
    void dispatch(fetchSpreadsheets());
  };

  const begin = async (change: boolean) => {
    if (change) {
      setSpreadsheet(null);
      setTab(null);
      setChosenTabs([]);
      setMapping({});
      dispatch(clearTabs());
    }
    setOpen(true);
    setStep('loading');
    const status = await dispatch(fetchSheetStatus());
    if (fetchSheetStatus.fulfilled.match(status) && status.payload.connected) goPick();
    else setStep('account');
  };

  const connectAccount = async () => {
    const outcome = await dispatch(fetchSheetAuthUrl(spec.returnTo));
    if (fetchSheetAuthUrl.fulfilled.match(outcome) && outcome.payload) window.location.assign(outcome.payload);
    // The service says why (such as no connector configured); keep its words.
    else toast.error(fetchSheetAuthUrl.rejected.match(outcome) && outcome.payload ? outcome.payload : 'Failed to get Google auth URL');
  };

  const disconnectAccount = async () => {
    const outcome = await dispatch(disconnectSheetAccount());
    if (disconnectSheetAccount.fulfilled.match(outcome)) toast.success('Google account disconnected');
    else toast.error('Failed');
  };

  const pickSpreadsheet = (entry: SpreadsheetEntry) => {
    setSpreadsheet(entry);
    setTab(null);
    setChosenTabs([]);
    setTabSearch('');
    dispatch(clearTabs());
    void dispatch(fetchSheetTabs(entry.id));
  };

  const goMap = async () => {
    if (!spreadsheet) return;
    const saved = flatMapping(connection?.columnMapping);
    setStep('map');
    if (Object.keys(saved).length > 0 || !project) {
      setMapping(Object.keys(saved).length > 0 ? saved : spec.defaults);
      return;
    }
    // A new project link starts from the headers of its first tab.
    setMapping(spec.defaults);
    setReadingHeaders(true);
    const preview = await dispatch(fetchSheetPreview({ spreadsheetId: spreadsheet.id, tab: chosenTabs[0] ?? '' }));
    setReadingHeaders(false);
    if (fetchSheetPreview.fulfilled.match(preview)) {
      const rows = preview.payload.filter((row): row is unknown[] => Array.isArray(row));
      setMapping(project.autoMap(rows));
    }
  };

  const connect = async () => {
    if (!spreadsheet) return;
    const plain = Object.fromEntries(Object.entries(mapping).filter(([, letter]) => letter));
    const outcome = await dispatch(
      saveSheetConnection(
        project
          ? { module, projectId: project.id, spreadsheetId: spreadsheet.id, spreadsheetName: spreadsheet.name, sheetName: chosenTabs[0] ?? '', sheetNames: chosenTabs, columnMapping: project.body(plain) }
          : { module, spreadsheetId: spreadsheet.id, spreadsheetName: spreadsheet.name, sheetName: tab ?? '', columnMapping: plain },
      ),
    );
    if (saveSheetConnection.fulfilled.match(outcome)) {
      toast.success(`Google Sheet connected! Syncing ${spec.noun}…`);
      setOpen(false);
      project?.onConnected?.();
    } else {
      toast.error(typeof outcome.payload === 'string' && outcome.payload ? outcome.payload : 'Failed to connect sheet');
    }
  };

  const save = () => {
    if (!spreadsheet) return;
    const missing = spec.fields.filter((f) => f.required && !mapping[f.key]).map((f) => f.label);
    if (missing.length > 0) {
      toast.error(`Please map required fields: ${missing.join(', ')}`);
      return;
    }
    if (project && chosenTabs.length === 0) {
      toast.error('Select at least one tab to sync');
      return;
    }
    if (project?.taxField && spec.fields.some((f) => f.key === project.taxField) && !mapping[project.taxField]) {
      toast.warningAction(
        'No Tax column mapped — every synced row will save with $0 tax, which inflates profit & ROI. Map the Tax column if your sheet has one.',
        'Sync without tax',
        () => void connect(),
      );
      return;
    }
    void connect();
  };

  const syncNow = async () => {
    if (!connection) return;
    if (project) {
      // Every link of the project, one after the other.
      let count = 0;
      for (const link of sheets.connections) {
        const outcome = await dispatch(syncSheetConnection(link.id));
        if (!syncSheetConnection.fulfilled.match(outcome)) {
          toast.error('Sync failed');
          void loadConnection();
          return;
        }
        count += outcome.payload;
      }
      if (count > 0) toast.success(`Sync complete — ${count} record${count === 1 ? '' : 's'} synced`);
      else toast.info('Sync ran but no new records were found. Check your sheet has data and the column mapping is correct.');
      void loadConnection();
      project.onSynced?.();
      return;
    }
    const outcome = await dispatch(syncSheetConnection(connection.id));
    if (syncSheetConnection.fulfilled.match(outcome)) {
      toast.success('Sync complete');
      void loadConnection();
    } else {
      toast.error('Sync failed');
    }
  };

  const disconnectSheet = async () => {
    if (!connection) return;
    const outcome = await dispatch(removeSheetConnection(connection.id));
    if (removeSheetConnection.fulfilled.match(outcome)) toast.success('Sheet disconnected');
    else toast.error('Failed');
  };

  const loading = (projectId ? sheets.connectionLoading : sheets.moduleConnectionLoading) || sheets.oauthStatusLoading;

  return (
    <>
      {!loading && connection && (
        <div className="flex items-center gap-1 rounded-full border border-green-300 bg-green-50 px-3 py-1 text-xs text-green-800 dark:border-green-700 dark:bg-green-900/30 dark:text-green-200">
          <FileSpreadsheet aria-hidden="true" className="h-3.5 w-3.5" />
          <span>
            {connection.spreadsheetName || 'Sheet connected'} · Synced {syncedAgo(connection.lastSyncAt)}
          </span>
          {connection.lastSyncError && (
            // What the last sync could not do (rows refused, Google unreachable), kept by the service.
            <span role="img" aria-label={`Last sync: ${connection.lastSyncError}`} title={`Last sync: ${connection.lastSyncError}`} className="text-amber-600">
              <AlertTriangle aria-hidden="true" className="h-3.5 w-3.5" />
            </span>
          )}
          {canManage && (
            <>
              <button type="button" title="Sync now" aria-label="Sync now" onClick={() => void syncNow()} disabled={sheets.syncing} className="ml-1 rounded p-0.5 hover:bg-green-100">
                <RefreshCw aria-hidden="true" className={`h-3.5 w-3.5 ${sheets.syncing ? 'animate-spin' : ''}`} />
              </button>
              <button type="button" title="Change sheet" aria-label="Change sheet" onClick={() => void begin(true)} className="rounded p-0.5 hover:bg-green-100">
                <Repeat aria-hidden="true" className="h-3.5 w-3.5" />
              </button>
              <button type="button" title="Disconnect sheet" aria-label="Disconnect sheet" onClick={() => void disconnectSheet()} className="rounded p-0.5 hover:bg-green-100">
                <Unlink aria-hidden="true" className="h-3.5 w-3.5" />
              </button>
            </>
          )}
        </div>
      )}
      {!loading && !connection && canManage && (
        <button type="button" onClick={() => void begin(false)} className="flex items-center gap-1.5 rounded-md border border-gray-300 px-3 py-2 text-sm text-gray-700 hover:bg-gray-50 dark:border-gray-600 dark:text-gray-200">
          <FileSpreadsheet aria-hidden="true" className="h-4 w-4" />
          Connect Sheet
        </button>
      )}
      {open && (
        <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
          <div role="dialog" aria-modal="true" aria-label={`Connect Google Sheet — ${spec.title}`} className="flex max-h-[90vh] w-full max-w-xl flex-col rounded-lg bg-white p-6 shadow-xl dark:bg-gray-800">
            <div className="flex items-center justify-between">
              <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">Connect Google Sheet — {spec.title}</h2>
              <button type="button" aria-label="Close" onClick={() => setOpen(false)} className="rounded p-1 text-gray-500 hover:bg-gray-100">
                <X aria-hidden="true" className="h-4 w-4" />
              </button>
            </div>
            <StepBar step={step} />
            <div className="mt-4 min-h-40 overflow-y-auto">
              {step === 'loading' && (
                <div className="flex justify-center py-10" role="progressbar" aria-label="Checking Google account">
                  <Loader2 aria-hidden="true" className="h-6 w-6 animate-spin text-blue-600" />
                </div>
              )}
              {step === 'account' &&
                (sheets.oauthConnected ? (
                  <div className="space-y-3 text-sm">
                    <p className="font-medium text-green-700 dark:text-green-300">Google account connected</p>
                    {sheets.oauthEmail && <p className="text-gray-600 dark:text-gray-300">{sheets.oauthEmail}</p>}
                    <div className="flex items-center justify-between">
                      <button type="button" onClick={() => void disconnectAccount()} className="text-xs text-red-600 hover:underline">
                        Disconnect
                      </button>
                      <button type="button" onClick={goPick} className="rounded-md bg-blue-600 px-4 py-2 text-white hover:bg-blue-700">
                        Continue{' '}
                      </button>
                    </div>
                  </div>
                ) : (
                  <div className="space-y-3 text-center text-sm">
                    <p className="font-medium text-gray-900 dark:text-gray-100">Connect your Google Account</p>
                    <p className="text-gray-600 dark:text-gray-300">Connect once — then sync {spec.noun} automatically from any Google Sheet</p>
                    {sheets.oauthUnavailable && (
                      <p role="alert" className="rounded-md bg-amber-50 p-2 text-left text-amber-800 dark:bg-amber-900/30 dark:text-amber-200">
                        {sheets.oauthUnavailable}. Ask the person who runs this service to set up the Google Sheets connector; until then, add {spec.noun} with the Import button.
                      </p>
                    )}
                    <button type="button" onClick={() => void connectAccount()} className="rounded-md bg-blue-600 px-4 py-2 text-white hover:bg-blue-700">
                      Connect Google Account
                    </button>
                  </div>
                ))}
              {step === 'pick' && (
                <PickStep
                  spec={spec}
                  spreadsheet={spreadsheet}
                  tab={tab}
                  chosenTabs={project ? chosenTabs : null}
                  onTabs={setChosenTabs}
                  sheetSearch={sheetSearch}
                  tabSearch={tabSearch}
                  onSheetSearch={setSheetSearch}
                  onTabSearch={setTabSearch}
                  onPick={pickSpreadsheet}
                  onTab={setTab}
                  onBack={() => setStep('account')}
                  onNext={() => void goMap()}
                />
              )}
              {step === 'map' && (
                <MapStep spec={spec} mapping={mapping} reading={readingHeaders} onChange={setMapping} saving={sheets.saving} onBack={() => setStep('pick')} onSave={save} />
              )}
            </div>
          </div>
        </div>
      )}
    </>
  );
}

function StepBar({ step }: { step: Step }) {
  const current = StepLabels.findIndex(([key]) => key === step);
  return (
    <ol className="mt-4 flex items-center gap-2 text-xs" aria-label="Steps">
      {StepLabels.map(([key, label], index) => {
        const state = index === current ? 'current' : current > index ? 'done' : 'todo';
        return (
          <li
            key={key}
            aria-current={state === 'current' ? 'step' : undefined}
            data-state={state}
            className={`flex items-center gap-1 rounded-full px-2 py-1 ${
              state === 'current' ? 'bg-blue-600 text-white' : state === 'done' ? 'bg-green-100 text-green-700' : 'bg-gray-100 text-gray-500'
            }`}
          >
            {state === 'done' && <Check aria-hidden="true" className="h-3 w-3" />}
            {label}
            {index < StepLabels.length - 1 && <span aria-hidden="true"> →</span>}
          </li>
        );
      })}
    </ol>
  );
}

interface PickStepProps {
  spec: SheetLinkSpec;
  spreadsheet: SpreadsheetEntry | null;
  tab: string | null;
  /** The tabs chosen when several may be (a project's link), else null. */
  chosenTabs: string[] | null;
  onTabs: (titles: string[]) => void;
  sheetSearch: string;
  tabSearch: string;
  onSheetSearch: (text: string) => void;
  onTabSearch: (text: string) => void;
  onPick: (entry: SpreadsheetEntry) => void;
  onTab: (title: string) => void;
  onBack: () => void;
  onNext: () => void;
}

function PickStep(props: PickStepProps) {
  const { spec, spreadsheet, tab, chosenTabs, sheetSearch, tabSearch } = props;
  const sheets = useSelector(selectGoogleSheets);
  const shownSheets = useMemo(
    () => sheets.spreadsheets.filter((s) => s.name.toLowerCase().includes(sheetSearch.trim().toLowerCase())),
    [sheets.spreadsheets, sheetSearch],
  );
  const shownTabs = useMemo(
    () => sheets.tabs.filter((t) => t.title.toLowerCase().includes(tabSearch.trim().toLowerCase())),
    [sheets.tabs, tabSearch],
  );
  const template = () => void downloadWorkbook(spec.template()).catch(() => toast.error('Failed to create the template'));
  const toggleTab = (title: string) =>
    chosenTabs && props.onTabs(chosenTabs.includes(title) ? chosenTabs.filter((t) => t !== title) : [...chosenTabs, title]);
  const rowClass = (chosen: boolean) =>
    `block w-full rounded px-3 py-1.5 text-left text-sm ${chosen ? 'bg-blue-50 font-medium text-blue-700 dark:bg-blue-900/40' : 'hover:bg-gray-50 dark:hover:bg-gray-700'}`;
  return (
    <div className="space-y-4 text-sm">
      <div className="flex items-center justify-between rounded-md border border-gray-200 p-3 dark:border-gray-700">
        <div>
          <p className="font-medium">Need a template?</p>
          <p className="text-xs text-gray-500">Download our {spec.singular} template with the correct column layout</p>
        </div>
        <button type="button" onClick={template} className="rounded-md border border-gray-300 px-3 py-1.5 text-xs">
          {' '}Template
        </button>
      </div>
      <div>
        <p className="font-medium">Select Spreadsheet</p>
        {sheets.spreadsheetsLoading ? (
          <p className="mt-2 text-gray-500"> Loading your sheets…</p>
        ) : (
          <>
            <input value={sheetSearch} onChange={(e) => props.onSheetSearch(e.target.value)} placeholder="Search spreadsheets…" className="mt-2 w-full rounded-md border border-gray-300 px-3 py-1.5 dark:border-gray-600 dark:bg-gray-900" />
            <div className="mt-2 max-h-40 overflow-y-auto">
              {shownSheets.length === 0 ? (
                <p className="py-2 text-gray-500">No spreadsheets found</p>
              ) : (
                shownSheets.map((entry) => (
                  <button key={entry.id} type="button" aria-pressed={spreadsheet?.id === entry.id} onClick={() => props.onPick(entry)} className={rowClass(spreadsheet?.id === entry.id)}>
                    {entry.name}
                  </button>
                ))
              )}
            </div>
          </>
        )}
      </div>
      {spreadsheet && (
        <div>
          <p className="font-medium">Select Tab / Worksheet</p>
          {sheets.tabsLoading ? (
            <p className="mt-2 text-gray-500"> Loading tabs…</p>
          ) : (
            <>
              {sheets.tabs.length > 4 && (
                <input value={tabSearch} onChange={(e) => props.onTabSearch(e.target.value)} placeholder="Search tabs…" className="mt-2 w-full rounded-md border border-gray-300 px-3 py-1.5 dark:border-gray-600 dark:bg-gray-900" />
              )}
              {chosenTabs ? (
                <>
                  <div className="mt-2 flex gap-3 text-xs">
                    <button type="button" className="text-blue-600 hover:underline" onClick={() => props.onTabs(sheets.tabs.map((t) => t.title))}>
                      Select all
                    </button>
                    <button type="button" className="text-blue-600 hover:underline" onClick={() => props.onTabs([])}>
                      Clear all
                    </button>
                  </div>
                  <div className="mt-2 max-h-40 overflow-y-auto">
                    {shownTabs.map((entry) => (
                      <button key={entry.id} type="button" aria-pressed={chosenTabs.includes(entry.title)} onClick={() => toggleTab(entry.title)} className={rowClass(chosenTabs.includes(entry.title))}>
                        {entry.title}
                      </button>
                    ))}
                  </div>
                </>
              ) : (
                <div className="mt-2 max-h-40 overflow-y-auto">
                  <button type="button" aria-pressed={tab === '' || tab === null} onClick={() => props.onTab('')} className={rowClass(tab === '' || tab === null)}>
                    First sheet (default)
                  </button>
                  {shownTabs.map((entry) => (
                    <button key={entry.id} type="button" aria-pressed={tab === entry.title} onClick={() => props.onTab(entry.title)} className={rowClass(tab === entry.title)}>
                      {entry.title}
                    </button>
                  ))}
                </div>
              )}
            </>
          )}
        </div>
      )}
      <p className="rounded-md bg-gray-50 p-2 text-xs text-gray-600 dark:bg-gray-900 dark:text-gray-300">
        <strong>Tip:</strong>
        {spec.tip}
      </p>
      <div className="flex justify-between">
        <button type="button" onClick={props.onBack} className="rounded-md border border-gray-300 px-4 py-2">
          {' '}Back
        </button>
        <button type="button" onClick={props.onNext} disabled={!spreadsheet} className="rounded-md bg-blue-600 px-4 py-2 text-white disabled:opacity-50">
          Map Columns{' '}
        </button>
      </div>
    </div>
  );
}

interface MapStepProps {
  spec: SheetLinkSpec;
  mapping: ColumnMapping;
  /** The first tab's headers are being read. */
  reading: boolean;
  onChange: (mapping: ColumnMapping) => void;
  saving: boolean;
  onBack: () => void;
  onSave: () => void;
}

function MapStep({ spec, mapping, reading, onChange, saving, onBack, onSave }: MapStepProps) {
  if (reading) return <p className="py-6 text-center text-sm text-gray-500">Reading headers…</p>;
  return (
    <div className="space-y-3 text-sm">
      <p className="text-gray-600 dark:text-gray-300">
        Map each {spec.singular} field to the column letter in your sheet (A, B, C…). Required fields are marked with <span className="text-red-600">*</span>.
      </p>
      <div className="grid grid-cols-2 gap-2">
        {spec.fields.map((field) => {
          const unmapped = field.required && !mapping[field.key];
          return (
            <label key={field.key} className={`flex items-center justify-between gap-2 ${unmapped ? 'text-red-600' : ''}`}>
              <span>
                {field.label}
                {field.required && <span className="text-red-600">*</span>}
              </span>
              <select
                aria-label={field.label}
                value={mapping[field.key] ?? ''}
                onChange={(e) => onChange({ ...mapping, [field.key]: e.target.value })}
                className="rounded-md border border-gray-300 px-2 py-1 dark:border-gray-600 dark:bg-gray-900"
              >
                <option value="">—</option>
                {Letters.map((letter) => (
                  <option key={letter} value={letter}>
                    {letter}
                  </option>
                ))}
              </select>
            </label>
          );
        })}
      </div>
      {spec.statusNote && (
        <p className="text-xs text-gray-500">
          <strong>Status values:</strong>
          {spec.statusNote}
        </p>
      )}
      <div className="flex justify-between">
        <button type="button" onClick={onBack} className="rounded-md border border-gray-300 px-4 py-2">
          {' '}Back
        </button>
        <button type="button" onClick={onSave} disabled={saving} className="rounded-md bg-green-600 px-4 py-2 text-white disabled:opacity-50">
          {saving ? ' Connecting…' : 'Connect & Sync'}
        </button>
      </div>
    </div>
  );
}

export default SheetConnectionWizard;
