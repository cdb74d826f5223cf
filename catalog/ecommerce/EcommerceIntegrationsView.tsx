// EcommerceIntegrationsView ("/admin/ecommerce-integrations"): the store
// platforms the business may link, each with its connection state, the
// sign-in or credentials dialog, the sync target, "Sync Now" and disconnect.
// Every refusal keeps the dialog open with the service's own message. The
// connections, targets and allowed platforms live in the "adminEcommerce"
// store; dialogs and drafts stay here.

import { useCallback, useEffect, useState } from 'react';
import { Loader2, Plug } from 'lucide-react';
import { loadJson } from '../../core/api/calls';
import { readList } from '../../core/api/envelope';
import { ApiErrorText } from '../../core/api/error-text';
import { ApiTransport } from '../../core/api/transport';
import { toast } from '../../core/feedback/toast';
import { isRecord } from '../../core/storage/keys';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { Modal, fieldClass, labelClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import {
  connectPlatform,
  disconnectPlatform,
  fetchAllowedPlatforms,
  fetchConnections,
  fetchSyncTargets,
  selectEcommerce,
  setSyncTarget,
  syncPlatform,
} from './ecommerce-store';
import { shownPlatforms, type StoreConnection, type StorePlatform } from './platforms';

const TargetLabels: Record<string, string> = {
  pos_orders: 'POS Orders (deducts stock, generates a receipt)',
  project_income: 'Project Income (adds a Sales Entry row)',
};

interface ProjectOption {
  id: string;
  name: string;
}

function DialogError({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p role="alert" className="rounded-md bg-red-50 p-2 text-sm text-red-700 dark:bg-red-900/30 dark:text-red-300">
      {message}
    </p>
  );
}

/** The sign-in dialog of an "oauth" platform: fetches the platform's address and sends the window there. */
function SignInDialog({ platform, connection, onClose }: { platform: StorePlatform; connection?: StoreConnection; onClose: () => void }) {
  const [shop, setShop] = useState(connection?.storeUrl ?? '');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const authorize = async () => {
    setBusy(true);
    setError(null);
    try {
      const response = await ApiTransport(`/admin/ecommerce/${platform.id}/auth-url?shop=${encodeURIComponent(shop.trim())}`);
      const body: unknown = await response.json().catch(() => null);
      if (response.ok && isRecord(body) && typeof body.url === 'string' && body.url) {
        window.location.assign(body.url);
        return;
      }
      setError(ApiErrorText(body, 'Failed to get auth URL'));
    } catch {
      setError('Failed to initiate OAuth');
    }
    setBusy(false);
  };
  return (
    <Modal
      title={`Connect ${platform.name}`}
      onClose={() => !busy && onClose()}
      footer={
        <>
          <button type="button" className={outlineButton} disabled={busy} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={busy} onClick={() => void authorize()}>
            {busy ? 'Redirecting…' : `Authorize with ${platform.name}`}
          </button>
        </>
      }
    >
      <div className="space-y-3 text-sm">
        <p className="text-gray-600 dark:text-gray-300">{platform.description}</p>
        <DialogError message={error} />
        {platform.signInField && (
          <label className="block">
            <span className={labelClass}>{platform.signInField.label}</span>
            <input className={fieldClass} value={shop} placeholder={platform.signInField.placeholder} onChange={(e) => setShop(e.target.value)} />
          </label>
        )}
        <p className="text-gray-600 dark:text-gray-300">
          You&apos;ll be redirected to {platform.name} to authorize access. After approving, you&apos;ll be brought back here automatically.
        </p>
      </div>
    </Modal>
  );
}

function CredentialsDialog({
  platform,
  connection,
  onClose,
  onSaved,
}: {
  platform: StorePlatform;
  connection?: StoreConnection;
  onClose: () => void;
  onSaved: () => void;
}) {
  const [values, setValues] = useState<Record<string, string>>(() =>
    Object.fromEntries((platform.fields ?? []).map((f) => [f.key, f.key === 'storeUrl' ? (connection?.storeUrl ?? '') : ''])),
  );
  const dispatch = useAppDispatch();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(connectPlatform({ platformId: platform.id, body: values }));
    setBusy(false);
    if (connectPlatform.rejected.match(result)) {
      setError(result.payload || 'Failed to connect platform');
      return;
    }
    toast.success(`${platform.name} connected successfully!`);
    onSaved();
  };
  return (
    <Modal
      title={`Connect ${platform.name}`}
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={busy} onClick={() => void save()}>
            {busy ? 'Saving…' : connection ? 'Update Connection' : 'Connect'}
          </button>
        </>
      }
    >
      <div className="space-y-3 text-sm">
        <p className="text-gray-600 dark:text-gray-300">{platform.description}</p>
        <DialogError message={error} />
        {(platform.fields ?? []).map((field) => (
          <label key={field.key} className="block">
            <span className={labelClass}>{field.label}</span>
            <input
              className={fieldClass}
              type={field.masked ? 'password' : 'text'}
              autoComplete="off"
              placeholder={field.placeholder}
              value={values[field.key] ?? ''}
              onChange={(e) => setValues({ ...values, [field.key]: e.target.value })}
            />
          </label>
        ))}
        <p className="text-gray-500">Credentials are verified against your store before saving. Once connected, choose a sync target below to start syncing.</p>
      </div>
    </Modal>
  );
}

function SyncTarget({
  platform,
  connection,
  targets,
  projects,
}: {
  platform: StorePlatform;
  connection: StoreConnection;
  targets: string[];
  projects: ProjectOption[];
}) {
  const dispatch = useAppDispatch();
  const [choice, setChoice] = useState<string>(connection.syncTarget ?? '');
  if (platform.id === 'googleshopping')
    return <p className="text-xs text-gray-500">Sync publishes your active product catalog to Google Shopping — there&apos;s no order sync for this platform.</p>;
  if (targets.length === 0) return <p className="text-xs text-gray-500">This business needs POS/Inventory or Finance &amp; Projects permissions before sync can be configured.</p>;
  const set = async (syncTarget: string, projectId: string | null) => {
    const result = await dispatch(setSyncTarget({ platformId: platform.id, syncTarget, projectId }));
    if (setSyncTarget.rejected.match(result)) {
      toast.error(result.payload || 'Failed to update sync target');
      return;
    }
    toast.success('Sync target updated');
  };
  return (
    <div className="space-y-2">
      <label className="block text-xs">
        <span className={labelClass}>Sync orders into</span>
        <select
          className={fieldClass}
          value={choice}
          onChange={(e) => {
            setChoice(e.target.value);
            if (e.target.value === 'pos_orders') void set('pos_orders', null);
          }}
        >
          <option value="">Choose a sync target…</option>
          {targets.map((t) => (
            <option key={t} value={t}>
              {TargetLabels[t] ?? t}
            </option>
          ))}
        </select>
      </label>
      {targets.includes('project_income') && (
        <label className="block text-xs">
          <span className={labelClass}>…and pick a Project for Project Income</span>
          <select className={fieldClass} value={connection.projectId ?? ''} onChange={(e) => e.target.value && void set('project_income', e.target.value)}>
            <option value="" />
            {projects.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>
        </label>
      )}
    </div>
  );
}

export default function EcommerceIntegrationsView() {
  const dispatch = useAppDispatch();
  const { connections, allowedPlatforms: allowed, availableSyncTargets: targets, loading, syncing } = useAppSelector(selectEcommerce);
  const [opened, setOpened] = useState(false);
  const [projects, setProjects] = useState<ProjectOption[]>([]);
  const [dialog, setDialog] = useState<StorePlatform | null>(null);
  const [disconnecting, setDisconnecting] = useState<StorePlatform | null>(null);

  const reload = useCallback(async () => {
    const [list, , syncTargets] = await Promise.all([dispatch(fetchConnections()), dispatch(fetchAllowedPlatforms()), dispatch(fetchSyncTargets())]);
    if (fetchConnections.rejected.match(list)) toast.error(list.payload || 'Failed to load integrations');
    if (fetchSyncTargets.fulfilled.match(syncTargets) && syncTargets.payload.includes('project_income'))
      setProjects((await loadJson('/admin/projects', (b) => readList<ProjectOption>(b))) ?? []);
    setOpened(true);
  }, [dispatch]);

  useEffect(() => {
    void reload();
    // Back from a platform's sign-in.
    const params = new URLSearchParams(window.location.search);
    const connected = params.get('connected');
    const error = params.get('error');
    if (connected || error) {
      if (connected) {
        const name = shownPlatforms([connected], []).at(0)?.name ?? connected;
        toast.success(`${name} connected successfully!`);
      } else if (error) {
        toast.error(`Connection failed: ${error.replaceAll('_', ' ')}. Please try again.`);
      }
      window.history.replaceState(null, '', window.location.pathname);
    }
  }, [reload]);

  const syncNow = async (platform: StorePlatform) => {
    const result = await dispatch(syncPlatform(platform.id));
    if (syncPlatform.rejected.match(result)) {
      toast.error(result.payload || 'Sync failed');
      // The failure is recorded on the connection ("Last sync failed").
      void dispatch(fetchConnections());
    } else {
      toast.success('Sync complete');
    }
  };

  const disconnect = async () => {
    if (!disconnecting) return;
    const result = await dispatch(disconnectPlatform(disconnecting.id));
    if (disconnectPlatform.rejected.match(result)) {
      toast.error(result.payload || 'Failed to disconnect platform');
      return;
    }
    toast.success('Platform disconnected');
    setDisconnecting(null);
  };

  const platforms = shownPlatforms(allowed, connections);
  const dialogConnection = dialog ? connections.find((c) => c.platform === dialog.id) : undefined;

  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">Ecommerce Integrations</h1>
        <p className="text-sm text-gray-600 dark:text-gray-400">Connect your online stores to sync products, orders, and inventory automatically.</p>
      </div>
      {loading && !opened ? (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3" aria-busy="true">
          {[0, 1, 2].map((i) => (
            <div key={i} className="h-40 animate-pulse rounded-lg bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
      ) : platforms.length === 0 ? (
        <p className="text-gray-600 dark:text-gray-400">Your business doesn&apos;t have permission to connect any store platforms yet. Ask your Super Admin to grant access.</p>
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
          {platforms.map((platform) => {
            const connection = connections.find((c) => c.platform === platform.id);
            return (
              <section
                key={platform.id}
                aria-label={platform.name}
                className="flex flex-col gap-2 rounded-lg border border-gray-200 bg-white p-4 text-sm dark:border-gray-700 dark:bg-gray-900"
              >
                <div className="flex items-start justify-between gap-2">
                  <div>
                    <h2 className="flex items-center gap-2 font-semibold text-gray-900 dark:text-gray-100">
                      <Plug aria-hidden className="h-4 w-4" /> {platform.name}
                    </h2>
                    {connection?.storeUrl && <p className="text-xs text-gray-500">{connection.storeUrl}</p>}
                  </div>
                  <span className={`rounded-full px-2 py-0.5 text-xs ${connection ? 'bg-green-100 text-green-800 dark:bg-green-900/40 dark:text-green-300' : 'bg-gray-100 text-gray-600 dark:bg-gray-800 dark:text-gray-300'}`}>
                    {connection ? 'Connected' : 'Not connected'}
                  </span>
                </div>
                <p className="text-gray-600 dark:text-gray-300">{platform.description}</p>
                {platform.approval && (
                  <p className="text-xs text-amber-700 dark:text-amber-300">
                    New integration — requires your business to complete {platform.name}&apos;s developer/partner approval first; connecting will fail with &quot;not configured&quot; until then.
                  </p>
                )}
                {platform.connection === 'oauth' && !connection && !platform.approval && <p className="text-xs text-gray-500">Connects via secure OAuth — no API keys needed</p>}
                {connection && (
                  <>
                    <p className="text-xs text-gray-500">Last sync: {connection.lastSyncAt ? new Date(connection.lastSyncAt).toLocaleString() : 'Never'}</p>
                    {connection.lastSyncError && <p className="text-xs text-red-600">Last sync failed: {connection.lastSyncError}</p>}
                    <SyncTarget platform={platform} connection={connection} targets={targets} projects={projects} />
                  </>
                )}
                <div className="mt-auto flex flex-wrap gap-2 pt-2">
                  {connection ? (
                    <>
                      <button type="button" className={primaryButton} disabled={syncing === platform.id} onClick={() => void syncNow(platform)}>
                        {syncing === platform.id && <Loader2 aria-hidden className="h-4 w-4 animate-spin" />} Sync Now
                      </button>
                      <button type="button" className={outlineButton} onClick={() => setDialog(platform)}>
                        {platform.connection === 'oauth' ? 'Reconnect' : 'Update'}
                      </button>
                      <button type="button" className={outlineButton} onClick={() => setDisconnecting(platform)}>
                        Disconnect
                      </button>
                    </>
                  ) : (
                    <button type="button" className={primaryButton} onClick={() => setDialog(platform)}>
                      {platform.connection === 'oauth' ? `Connect with ${platform.name}` : 'Connect'}
                    </button>
                  )}
                </div>
              </section>
            );
          })}
        </div>
      )}
      {dialog &&
        (dialog.connection === 'oauth' ? (
          <SignInDialog platform={dialog} connection={dialogConnection} onClose={() => setDialog(null)} />
        ) : (
          <CredentialsDialog
            platform={dialog}
            connection={dialogConnection}
            onClose={() => setDialog(null)}
            onSaved={() => setDialog(null)}
          />
        ))}
      <DeleteDialog
        open={disconnecting !== null}
        onOpenChange={(open) => !open && setDisconnecting(null)}
        onConfirm={() => void disconnect()}
        title="Disconnect Platform"
        description={disconnecting ? `Disconnect ${disconnecting.name}? This will remove all stored credentials.` : ''}
        confirmLabel="Disconnect"
      />
    </div>
  );
}
