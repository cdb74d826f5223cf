// FilePreviewDialog: a dark full-size viewer of a patient's files (a PDF in a
// frame, anything else as an image), with wrap-around arrows and a counter.
// Stored files are fetched with the session, since they are not public.

import { useEffect, useState } from 'react';
import { ChevronLeft, ChevronRight, ExternalLink, X } from 'lucide-react';
import { fileBlobUrl } from './api';

export interface PreviewFile {
  url: string;
  name?: string;
}

const isPdf = (f: PreviewFile) => /\.pdf($|\?)/i.test(f.name || f.url) || /\.pdf$/i.test(f.url);

export function FilePreviewDialog({ files, start, onClose }: { files: PreviewFile[]; start: number; onClose: () => void }) {
  const [index, setIndex] = useState(start);
  const [src, setSrc] = useState<string | null>(null);
  const file = files[index];
  useEffect(() => {
    let live = true;
    let made: string | null = null;
    setSrc(null);
    void fileBlobUrl(file.url).then((u) => {
      if (!live) {
        if (u && u !== file.url) URL.revokeObjectURL(u);
        return;
      }
      if (u && u !== file.url) made = u;
      setSrc(u);
    });
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [file.url]);
  const step = (d: number) => setIndex((i) => (i + d + files.length) % files.length);
  return (
    <div role="dialog" aria-label="File preview" className="fixed inset-0 z-50 flex flex-col bg-black/90 p-4 text-white">
      <div className="flex items-center justify-between">
        <span>
          {index + 1} / {files.length}
        </span>
        <div className="flex items-center gap-3">
          {src && (
            <a href={src} target="_blank" rel="noreferrer" aria-label="Open in new window">
              <ExternalLink className="h-5 w-5" />
            </a>
          )}
          <button type="button" aria-label="Close preview" onClick={onClose}>
            <X className="h-6 w-6" />
          </button>
        </div>
      </div>
      <div className="relative flex flex-1 items-center justify-center">
        {files.length > 1 && (
          <button type="button" aria-label="Previous file" className="absolute left-2" onClick={() => step(-1)}>
            <ChevronLeft className="h-8 w-8" />
          </button>
        )}
        {!src ? (
          <span>Loading...</span>
        ) : isPdf(file) ? (
          <iframe title={file.name || 'Document'} src={src} className="h-full w-full bg-white" />
        ) : (
          <img src={src} alt={file.name || 'Image'} className="max-h-full max-w-full object-contain" />
        )}
        {files.length > 1 && (
          <button type="button" aria-label="Next file" className="absolute right-2" onClick={() => step(1)}>
            <ChevronRight className="h-8 w-8" />
          </button>
        )}
      </div>
    </div>
  );
}
