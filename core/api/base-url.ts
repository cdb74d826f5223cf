// ApiBaseUrl: the base address of the REST service. A build-time setting
// (VITE_API_BASE_URL) wins; otherwise a page served over http(s) (web mode)
// calls its own origin, and the desktop window (custom scheme) calls the
// local service.

export const DESKTOP_API_BASE_URL = 'http://127.0.0.1:8787/api/v1';

export function resolveApiBaseUrl(
  configured: string | undefined,
  page: Pick<Location, 'protocol' | 'origin'>,
): string {
  const fixed = configured?.trim();
  if (fixed) return fixed.replace(/\/+$/, '');
  if (page.protocol === 'http:' || page.protocol === 'https:') return `${page.origin}/api/v1`;
  return DESKTOP_API_BASE_URL;
}

export const ApiBaseUrl = resolveApiBaseUrl(import.meta.env.VITE_API_BASE_URL, window.location);
