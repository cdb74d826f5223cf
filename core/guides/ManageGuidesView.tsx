// ManageGuidesView ("/super-admin/learn-guides"): the operators' editor of
// guide records. One row per topic; writing a record replaces the built-in
// help of that topic part by part, removing it brings the built-in help back.

import { useCallback, useEffect, useMemo, useState } from 'react';
import { Link } from 'react-router-dom';
import { Modal, dangerButton, fieldClass, labelClass, outlineButton, primaryButton } from '../widgets/Modal';
import { DeleteDialog } from '../widgets/DeleteDialog';
import { BuiltInGuides, type GuideItem } from './built-in';
import { loadAllGuides, removeGuide, saveGuide, type GuideRecord, type GuideScreenshot } from './guides-api';
import { GuideKeys } from './topics';

interface Draft {
  title: string;
  subtitle: string;
  overview: string;
  videoUrl: string;
  tutorialUrl: string;
  cards: string;
  steps: string;
  screenshots: string;
  requiredPermissions: string;
}

/** "Title | description" per line. */
export const itemLines = (items: readonly GuideItem[] | undefined) =>
  (items ?? []).map((item) => (item.description ? `${item.title} | ${item.description}` : item.title)).join('\n');

export function parseItemLines(text: string): GuideItem[] {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .map((line) => {
      const at = line.indexOf('|');
      return at < 0 ? { title: line, description: '' } : { title: line.slice(0, at).trim(), description: line.slice(at + 1).trim() };
    });
}

/** "address | label" per line. */
export function parseScreenshotLines(text: string): GuideScreenshot[] {
  return parseItemLines(text).map(({ title, description }) => (description ? { url: title, label: description } : { url: title }));
}

function draftOf(key: string, record: GuideRecord | undefined): Draft {
  const builtIn = BuiltInGuides[key];
  return {
    title: record?.title ?? builtIn?.title ?? GuideKeys.find((t) => t.key === key)?.label ?? '',
    subtitle: record?.subtitle ?? builtIn?.subtitle ?? '',
    overview: record?.overview ?? '',
    videoUrl: record?.videoUrl ?? '',
    tutorialUrl: record?.tutorialUrl ?? '',
    cards: itemLines(record?.cards),
    steps: itemLines(record?.steps),
    screenshots: (record?.screenshots ?? []).map((s) => (s.label ? `${s.url} | ${s.label}` : s.url)).join('\n'),
    requiredPermissions: (record?.requiredPermissions ?? []).join(', '),
  };
}

function recordOf(draft: Draft): GuideRecord {
  return {
    title: draft.title.trim(),
    subtitle: draft.subtitle.trim(),
    overview: draft.overview.trim(),
    videoUrl: draft.videoUrl.trim() || null,
    tutorialUrl: draft.tutorialUrl.trim() || null,
    cards: parseItemLines(draft.cards),
    steps: parseItemLines(draft.steps),
    screenshots: parseScreenshotLines(draft.screenshots),
    requiredPermissions: draft.requiredPermissions
      .split(',')
      .map((code) => code.trim())
      .filter((code) => code !== ''),
  };
}

const fields: { name: keyof Draft; label: string; rows?: number; hint?: string }[] = [
  { name: 'title', label: 'Title' },
  { name: 'subtitle', label: 'Subtitle' },
  { name: 'overview', label: 'Overview', rows: 4 },
  { name: 'tutorialUrl', label: 'Interactive tutorial address' },
  { name: 'videoUrl', label: 'Video address' },
  { name: 'cards', label: 'Key features', rows: 4, hint: 'One per line: title | description' },
  { name: 'steps', label: 'Steps', rows: 5, hint: 'One per line: title | description' },
  { name: 'screenshots', label: 'Screenshots', rows: 3, hint: 'One per line: address | label' },
  { name: 'requiredPermissions', label: 'Required permission codes', hint: 'Comma-separated; empty lists the guide for everyone' },
];

function GuideEditor({ guideKey, record, onClose, onSaved }: { guideKey: string; record?: GuideRecord; onClose: () => void; onSaved: () => void }) {
  const [draft, setDraft] = useState(() => draftOf(guideKey, record));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setSaving(true);
    setError(null);
    const result = await saveGuide(guideKey, recordOf(draft));
    setSaving(false);
    if (!result.ok) {
      setError(result.message);
      return;
    }
    onSaved();
  };
  return (
    <Modal
      title={`Edit guide: ${guideKey}`}
      onClose={onClose}
      wide
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving...' : 'Save Guide'}
          </button>
        </>
      }
    >
      <div className="space-y-3">
        {error && (
          <p role="alert" className="rounded-md bg-red-50 p-2 text-sm text-red-700 dark:bg-red-900/30 dark:text-red-300">
            {error}
          </p>
        )}
        {fields.map((field) => (
          <label key={field.name} className="block">
            <span className={labelClass}>{field.label}</span>
            {field.rows ? (
              <textarea
                rows={field.rows}
                className={fieldClass}
                value={draft[field.name]}
                onChange={(e) => setDraft({ ...draft, [field.name]: e.target.value })}
              />
            ) : (
              <input className={fieldClass} value={draft[field.name]} onChange={(e) => setDraft({ ...draft, [field.name]: e.target.value })} />
            )}
            {field.hint && <span className="text-xs text-gray-500">{field.hint}</span>}
          </label>
        ))}
      </div>
    </Modal>
  );
}

export default function ManageGuidesView() {
  const [records, setRecords] = useState<GuideRecord[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [editing, setEditing] = useState<string | null>(null);
  const [removing, setRemoving] = useState<string | null>(null);
  const [removeError, setRemoveError] = useState<string | null>(null);

  const reload = useCallback(async () => {
    const list = await loadAllGuides();
    setFailed(list === null);
    setRecords(list ?? []);
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);

  const topics = useMemo(() => GuideKeys.filter((topic, index) => GuideKeys.findIndex((t) => t.key === topic.key) === index), []);
  const byKey = useMemo(() => new Map((records ?? []).map((r) => [r.key ?? '', r])), [records]);

  const remove = async () => {
    if (!removing) return;
    const result = await removeGuide(removing);
    if (!result.ok) {
      setRemoveError(result.message);
      return;
    }
    setRemoving(null);
    setRemoveError(null);
    await reload();
  };

  return (
    <div className="space-y-4 p-6">
      <div>
        <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">Manage Guides</h1>
        <p className="text-sm text-gray-600 dark:text-gray-400">Write the content of a guide topic. A written guide replaces the built-in help part by part.</p>
      </div>
      {failed && <p role="alert" className="text-sm text-red-600">The guides could not be loaded.</p>}
      <div className="overflow-x-auto rounded-lg border border-gray-200 dark:border-gray-700">
        <table className="min-w-full divide-y divide-gray-200 text-sm dark:divide-gray-700">
          <thead className="bg-gray-50 dark:bg-gray-800">
            <tr>
              <th className="px-4 py-2 text-left font-medium">Topic</th>
              <th className="px-4 py-2 text-left font-medium">Group</th>
              <th className="px-4 py-2 text-left font-medium">Content</th>
              <th className="px-4 py-2 text-right font-medium">Actions</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-gray-100 dark:divide-gray-800">
            {topics.map((topic) => {
              const record = byKey.get(topic.key);
              return (
                <tr key={topic.key} data-testid={`guide-row-${topic.key}`}>
                  <td className="px-4 py-2">
                    <Link className="text-blue-600 hover:underline dark:text-blue-400" to={`/super-admin/learn/${topic.key}`}>
                      {topic.label}
                    </Link>
                  </td>
                  <td className="px-4 py-2">{topic.group}</td>
                  <td className="px-4 py-2">{record ? 'Written' : BuiltInGuides[topic.key] ? 'Built-in' : 'None'}</td>
                  <td className="space-x-2 px-4 py-2 text-right">
                    <button type="button" className={outlineButton} onClick={() => setEditing(topic.key)}>
                      Edit
                    </button>
                    {record && (
                      <button type="button" className={dangerButton} onClick={() => setRemoving(topic.key)}>
                        Remove
                      </button>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {editing && (
        <GuideEditor
          guideKey={editing}
          record={byKey.get(editing)}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            void reload();
          }}
        />
      )}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => {
          if (!open) {
            setRemoving(null);
            setRemoveError(null);
          }
        }}
        onConfirm={() => void remove()}
        title="Remove guide"
        description={removeError ?? 'The topic shows its built-in help again.'}
        confirmLabel="Remove"
      />
    </div>
  );
}
