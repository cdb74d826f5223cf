// Captures the files a test offers as downloads: every Blob handed to
// URL.createObjectURL and every anchor clicked to start a download.
import { afterEach, beforeEach, vi } from 'vitest';

export interface CapturedDownloads {
  blobs: Blob[];
  clicked: HTMLAnchorElement[];
}

/** Call in a describe block; the returned lists are emptied before each test. */
export function captureDownloads(address = 'blob:download-1'): CapturedDownloads {
  const captured: CapturedDownloads = { blobs: [], clicked: [] };
  const { createObjectURL, revokeObjectURL } = URL;
  beforeEach(() => {
    captured.blobs.length = 0;
    captured.clicked.length = 0;
    Object.assign(URL, {
      createObjectURL: (blob: Blob) => (captured.blobs.push(blob), address),
      revokeObjectURL: () => undefined,
    });
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      captured.clicked.push(this);
    });
  });
  afterEach(() => {
    Object.assign(URL, { createObjectURL, revokeObjectURL });
  });
  return captured;
}
