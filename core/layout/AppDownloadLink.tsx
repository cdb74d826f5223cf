// AppDownloadLink: the foot of the sidebar. It asks the service (directly,
// without the transport: no token or branch) for the Android app's address
// and offers it as a download, or says the mobile app is coming soon.

import { useEffect, useState } from 'react';
import { Download, Smartphone } from 'lucide-react';
import { apiAddress } from '../api/transport';
import { isRecord } from '../storage/keys';

/** The `apkUrl` of "/public/apk" when it is a web address, else null. */
export async function fetchApkUrl(): Promise<string | null> {
  try {
    const response = await fetch(apiAddress('/public/apk'));
    if (!response.ok) return null;
    const body: unknown = await response.json();
    const url = isRecord(body) && isRecord(body.data) ? body.data.apkUrl : null;
    return typeof url === 'string' && /^https?:\/\//i.test(url) ? url : null;
  } catch {
    return null;
  }
}

export function AppDownloadLink({ collapsed }: { collapsed: boolean }) {
  const [apkUrl, setApkUrl] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void fetchApkUrl().then((url) => {
      if (live) setApkUrl(url);
    });
    return () => {
      live = false;
    };
  }, []);

  const frame = `flex items-center gap-3 rounded-lg px-3 py-2 text-sm ${collapsed ? 'justify-center' : ''}`;
  if (apkUrl) {
    return (
      <a href={apkUrl} download title="Download Android App" className={`${frame} text-blue-700 hover:bg-blue-50 dark:text-blue-300 dark:hover:bg-gray-800`}>
        <Download aria-hidden="true" className="h-5 w-5 shrink-0" />
        {!collapsed && (
          <span className="min-w-0">
            <span className="block font-medium">Download App</span>
            <span className="block text-xs text-gray-500 dark:text-gray-400">Android APK</span>
          </span>
        )}
      </a>
    );
  }
  return (
    <div title="Mobile app coming soon" className={`${frame} text-gray-500 dark:text-gray-400`}>
      <Smartphone aria-hidden="true" className="h-5 w-5 shrink-0" />
      {!collapsed && (
        <span className="min-w-0">
          <span className="block font-medium">Mobile App</span>
          <span className="block text-xs">Coming Soon</span>
        </span>
      )}
    </div>
  );
}
