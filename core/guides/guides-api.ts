// The service's guide records: the list the business hub reads, one guide of
// either portal, and the operators' writes.

import { loadJson, sendJson, type WriteResult } from '../api/calls';
import { isRecord } from '../storage/keys';
import type { GuideItem } from './built-in';

export interface GuideScreenshot {
  url: string;
  label?: string;
}

export interface GuideRecord {
  key?: string;
  title?: string;
  subtitle?: string;
  overview?: string;
  videoUrl?: string | null;
  tutorialUrl?: string | null;
  screenshots?: GuideScreenshot[];
  cards?: GuideItem[];
  steps?: GuideItem[];
  requiredPermissions?: string[];
}

/** The portal whose calls a path uses: operators' when it begins with "/super-admin". */
export function guidePortal(pathname: string): 'operators' | 'business' {
  return pathname.startsWith('/super-admin') ? 'operators' : 'business';
}

export function hubPath(pathname: string): string {
  return guidePortal(pathname) === 'operators' ? '/super-admin/learn' : '/admin/learn';
}

const text = (value: unknown) => (typeof value === 'string' ? value : undefined);

const items = (value: unknown): GuideItem[] =>
  Array.isArray(value)
    ? value.filter(isRecord).map((item) => ({ title: text(item.title) ?? '', description: text(item.description) ?? '' }))
    : [];

export function readGuideRecord(value: unknown): GuideRecord | null {
  if (!isRecord(value)) return null;
  return {
    key: text(value.key),
    title: text(value.title),
    subtitle: text(value.subtitle),
    overview: text(value.overview),
    videoUrl: text(value.videoUrl) ?? null,
    tutorialUrl: text(value.tutorialUrl) ?? null,
    screenshots: Array.isArray(value.screenshots)
      ? value.screenshots
          .filter(isRecord)
          .filter((shot) => typeof shot.url === 'string')
          .map((shot) => ({ url: String(shot.url), ...(text(shot.label) ? { label: text(shot.label) } : {}) }))
      : [],
    cards: items(value.cards),
    steps: items(value.steps),
    requiredPermissions: Array.isArray(value.requiredPermissions) ? value.requiredPermissions.filter((c): c is string => typeof c === 'string') : [],
  };
}

const dataOf = (body: unknown) => (isRecord(body) ? body.data : undefined);

/** Every record's non-empty server codes by key; a failure answers none. */
export async function loadServerCodes(): Promise<Record<string, string[]>> {
  const list = await loadJson('/admin/learn-guides', (body) => {
    const data = dataOf(body);
    return Array.isArray(data) ? data.map(readGuideRecord).filter((r): r is GuideRecord => r !== null) : [];
  });
  const codes: Record<string, string[]> = {};
  for (const record of list ?? []) if (record.key && record.requiredPermissions?.length) codes[record.key] = record.requiredPermissions;
  return codes;
}

/** The record of `key` from the portal's call; none on any failure. */
export function loadGuide(pathname: string, key: string): Promise<GuideRecord | null> {
  const base = guidePortal(pathname) === 'operators' ? '/super-admin/learn-guides' : '/admin/learn-guides';
  return loadJson(`${base}/${encodeURIComponent(key)}`, (body) => readGuideRecord(dataOf(body)));
}

export async function loadAllGuides(): Promise<GuideRecord[] | null> {
  return loadJson('/super-admin/learn-guides', (body) => {
    const data = dataOf(body);
    return Array.isArray(data) ? data.map(readGuideRecord).filter((r): r is GuideRecord => r !== null) : [];
  });
}

export function saveGuide(key: string, record: GuideRecord): Promise<WriteResult> {
  return sendJson('PUT', `/super-admin/learn-guides/${encodeURIComponent(key)}`, record);
}

export function removeGuide(key: string): Promise<WriteResult> {
  return sendJson('DELETE', `/super-admin/learn-guides/${encodeURIComponent(key)}`);
}
