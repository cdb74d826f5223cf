// SheetConnectionWizard: a module view's Google Sheet link. Shows the status
// chip of the link (sync, change, disconnect for managers) or "Connect
// Sheet", and the three-step dialog: Google account, spreadsheet and tab,
// column mapping. Coming back from the Google sign-in, the page carries
// "googleConnected" or "googleError", handled once here.

import { useEffect, useMemo, useState } from 'react';
import { useSelector } from 'react-redux';
import { Check, FileSpreadsheet, Loader2, RefreshCw, Repeat, Unlink, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch } from '../../core/store/hooks';
import {
  clearTabs,
  disconnectSheetAccount,
  fetchModuleConnection,
  fetchSheetAuthUrl,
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
import { downloadWorkbook } from './spreadsheet';
import { defaultMapping, SheetFields, type ColumnMapping, type SheetModule, type SpreadsheetEntry } from './types';

export interface SheetConnectionWizardProps {
  module: SheetModule;
  /** Whether the user may connect, sync, change or remove the link. */
  canManage: boolean;
}

type Step = 'loading' | 'account' | 'pick' | 'map';

const StepLabels: [Exclude<Step, 'loading'>, string][] = [
  ['account', 'Google Account'],
  ['pick', 'Pick Sheet'],
  ['map', 'Map Columns'],
];

const Letters = Array.from({ length: 26 }, (_, i) => String.fromCharCode(65 + i));

const Titles: Record<SheetModule, string> = { customers: 'Customers', products: 'Products' };
const Singular: Record<SheetModule, string> = { customers: 'customer', products: 'product' };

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

export function SheetConnectionWizard({ module, canManage }: SheetConnectionWizardProps) {
  const dispatch = useAppDispatch();
  const sheets = useSelector(selectGoogleSheets);
  const [open, setOpen] = useState(false);
  const [step, setStep] = useState<Step>('loading');
  const [spreadsheet, setSpreadsheet] = useState<SpreadsheetEntry | null>(null);
  const [tab, setTab] = useState<string | null>(null);
  const [mapping, setMapping] = useState<ColumnMapping>({});
  const [sheetSearch, setSheetSearch] = useState('');
  const [tabSearch, setTabSearch] = useState('');
  const connection = sheets.moduleConnection;

  useEffect(() => {
    void dispatch(fetchSheetStatus());
    void dispatch(fetchModuleConnection(module));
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
  }, [dispatch, module]);

  const goPick = () => {
    setStep('pick');
    void dispatch(fetchSpreadsheets());
  };

  const begin = async (change: boolean) => {
    if (change) {
      setSpreadsheet(null);
      setTab(null);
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
    const outcome = await dispatch(fetchSheetAuthUrl(`/admin/${module}`));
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
    setTabSearch('');
    dispatch(clearTabs());
    void dispatch(fetchSheetTabs(entry.id));
  };

  const goMap = () => {
    if (!spreadsheet) return;
    setMapping(connection?.columnMapping && Object.keys(connection.columnMapping).length > 0 ? { ...connection.columnMapping } : defaultMapping(module));
    setStep('map');
  };

  const save = async () => {
    if (!spreadsheet) return;
    const missing = SheetFields[module].filter((f) => f.required && !mapping[f.key]).map((f) => f.label);
    if (missing.length > 0) {
      toast.error(`Please map required fields: ${missing.join(', ')}`);
      return;
    }
    const columnMapping = Object.fromEntries(Object.entries(mapping).filter(([, letter]) => letter));
    const outcome = await dispatch(
      saveSheetConnection({ module, spreadsheetId: spreadsheet.id, spreadsheetName: spreadsheet.name, sheetName: tab ?? '', columnMapping }),
    );
    if (saveSheetConnection.fulfilled.match(outcome)) {
      toast.success(`Google Sheet connected! Syncing ${module}…`);
      setOpen(false);
    } else {
      toast.error(typeof outcome.payload === 'string' && outcome.payload ? outcome.payload : 'Failed to connect sheet');
    }
  };

  const syncNow = async () => {
    if (!connection) return;
    const outcome = await dispatch(syncSheetConnection(connection.id));
    if (syncSheetConnection.fulfilled.match(outcome)) {
      toast.success('Sync complete');
      void dispatch(fetchModuleConnection(module));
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

  const loading = sheets.moduleConnectionLoading || sheets.oauthStatusLoading;

  return (
    <>
      {!loading && connection && (
        <div className="flex items-center gap-1 rounded-full border border-green-300 bg-green-50 px-3 py-1 text-xs text-green-800 dark:border-green-700 dark:bg-green-900/30 dark:text-green-200">
          <FileSpreadsheet aria-hidden="true" className="h-3.5 w-3.5" />
          <span>
            {connection.spreadsheetName || 'Sheet connected'} · Synced {syncedAgo(connection.lastSyncAt)}
          </span>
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
          <div role="dialog" aria-modal="true" aria-label={`Connect Google Sheet — ${Titles[module]}`} className="flex max-h-[90vh] w-full max-w-xl flex-col rounded-lg bg-white p-6 shadow-xl dark:bg-gray-800">
            <div className="flex items-center justify-between">
              <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">Connect Google Sheet — {Titles[module]}</h2>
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
                    <p className="text-gray-600 dark:text-gray-300">Connect once — then sync {module} automatically from any Google Sheet</p>
                    {sheets.oauthUnavailable && (
                      <p role="alert" className="rounded-md bg-amber-50 p-2 text-left text-amber-800 dark:bg-amber-900/30 dark:text-amber-200">
                        {sheets.oauthUnavailable}. Ask the person who runs this service to set up the Google Sheets connector; until then, add {module} with the Import button.
                      </p>
                    )}
                    <button type="button" onClick={() => void connectAccount()} className="rounded-md bg-blue-600 px-4 py-2 text-white hover:bg-blue-700">
                      Connect Google Account
                    </button>
                  </div>
                ))}
              {step === 'pick' && (
                <PickStep
                  module={module}
                  spreadsheet={spreadsheet}
                  tab={tab}
                  sheetSearch={sheetSearch}
                  tabSearch={tabSearch}
                  onSheetSearch={setSheetSearch}
                  onTabSearch={setTabSearch}
                  onPick={pickSpreadsheet}
                  onTab={setTab}
                  onBack={() => setStep('account')}
                  onNext={goMap}
                />
              )}
              {step === 'map' && (
                <MapStep module={module} mapping={mapping} onChange={setMapping} saving={sheets.saving} onBack={() => setStep('pick')} onSave={() => void save()} />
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
  module: SheetModule;
  spreadsheet: SpreadsheetEntry | null;
  tab: string | null;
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
  const { module, spreadsheet, tab, sheetSearch, tabSearch } = props;
  const sheets = useSelector(selectGoogleSheets);
  const shownSheets = useMemo(
    () => sheets.spreadsheets.filter((s) => s.name.toLowerCase().includes(sheetSearch.trim().toLowerCase())),
    [sheets.spreadsheets, sheetSearch],
  );
  const shownTabs = useMemo(
    () => sheets.tabs.filter((t) => t.title.toLowerCase().includes(tabSearch.trim().toLowerCase())),
    [sheets.tabs, tabSearch],
  );
  const template = () => void downloadWorkbook(sheetTemplate(module)).catch(() => toast.error('Failed to create the template'));
  const rowClass = (chosen: boolean) =>
    `block w-full rounded px-3 py-1.5 text-left text-sm ${chosen ? 'bg-blue-50 font-medium text-blue-700 dark:bg-blue-900/40' : 'hover:bg-gray-50 dark:hover:bg-gray-700'}`;
  return (
    <div className="space-y-4 text-sm">
      <div className="flex items-center justify-between rounded-md border border-gray-200 p-3 dark:border-gray-700">
        <div>
          <p className="font-medium">Need a template?</p>
          <p className="text-xs text-gray-500">Download our {Singular[module]} template with the correct column layout</p>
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
            </>
          )}
        </div>
      )}
      <p className="rounded-md bg-gray-50 p-2 text-xs text-gray-600 dark:bg-gray-900 dark:text-gray-300">
        <strong>Tip:</strong>
        {module === 'customers'
          ? ' Row 1 should be headers. Customer data starts from row 2. New rows are added automatically every 15 minutes.'
          : ' Row 1 should be headers. Product data starts from row 2. If SKU is left blank, one will be auto-generated.'}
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
  module: SheetModule;
  mapping: ColumnMapping;
  onChange: (mapping: ColumnMapping) => void;
  saving: boolean;
  onBack: () => void;
  onSave: () => void;
}

function MapStep({ module, mapping, onChange, saving, onBack, onSave }: MapStepProps) {
  return (
    <div className="space-y-3 text-sm">
      <p className="text-gray-600 dark:text-gray-300">
        Map each {Singular[module]} field to the column letter in your sheet (A, B, C…). Required fields are marked with <span className="text-red-600">*</span>.
      </p>
      <div className="grid grid-cols-2 gap-2">
        {SheetFields[module].map((field) => {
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
      {module === 'products' && (
        <p className="text-xs text-gray-500">
          <strong>Status values:</strong> Use "active", "pending", or "inactive". Anything else defaults to "active".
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
