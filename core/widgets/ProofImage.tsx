// An image the service serves only to signed-in parties (a delivery photo, a
// payment proof): fetched with the session's token and shown from a blob
// address that is released when the image goes.

import { useEffect, useState } from 'react';
import { ApiTransport } from '../api/transport';

/** The image at `path` (an API path), or a grey placeholder while it loads or when it cannot. */
export function ProofImage({ path, alt, className = 'max-h-48 rounded-lg border' }: { path: string; alt: string; className?: string }) {
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    let url: string | null = null;
    let live = true;
    void ApiTransport(path, { skipContentType: true })
      .then(async (r) => (r.ok ? URL.createObjectURL(await r.blob()) : null))
      .catch(() => null)
      .then((made) => {
        url = made;
        if (live) setSrc(made);
        else if (made) URL.revokeObjectURL(made);
      });
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [path]);
  return src ? <img src={src} alt={alt} className={className} /> : <div className="h-24 w-32 animate-pulse rounded-lg bg-gray-100" />;
}

/** The API path of a proof link the service returns ("/api/v1/..." or a full address). */
export function apiPathOf(link: string): string {
  return link.replace(/^.*\/api\/v1(?=\/)/, '');
}
