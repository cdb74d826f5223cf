// Uploaded files: posting one to "/upload" (ApiUpload), and the address an
// image element shows for a stored image value. Older records hold the bare
// upload key rather than its address; both show the same file.

import { isRecord } from '../storage/keys';
import { ApiBaseUrl } from './base-url';
import { ApiUpload } from './transport';

export interface UploadedFile {
  /** The stored file's address, as the service gives it. */
  url: string;
  key: string;
}

/**
 * Posts `file` to "/upload"; the stored file's address and key, or null on any
 * failure. A private file is never served at its public address: only the
 * module it is attached to serves it, to signed-in users of the business.
 */
export async function uploadFile(file: Blob, options: { private?: boolean } = {}): Promise<UploadedFile | null> {
  try {
    const response = await ApiUpload(options.private ? '/upload?private=1' : '/upload', file);
    if (!response.ok) return null;
    const body: unknown = await response.json();
    const data = isRecord(body) && isRecord(body.data) ? body.data : {};
    const key = typeof data.key === 'string' ? data.key : '';
    if (!key) return null;
    return { key, url: typeof data.url === 'string' && data.url ? data.url : uploadAddress(key) };
  } catch {
    return null;
  }
}

const UploadKey = /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/;

/** The service's address of the upload `key`. */
function uploadAddress(key: string): string {
  return `${ApiBaseUrl.replace(/\/api\/v1$/, '')}/uploads/${key}`;
}

/** The address an image element shows for a stored image value: a bare upload key becomes its address. */
export function uploadedImageSource(value: string | null | undefined): string | null {
  if (!value) return null;
  return UploadKey.test(value) ? uploadAddress(value) : value;
}
