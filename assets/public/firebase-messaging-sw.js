/*
 * Push service worker: shows a notification for each push message whose JSON
 * payload carries {title, body, data}, and focuses (or opens) the interface
 * when the notification is clicked. Self-contained: it loads no other script.
 */
self.addEventListener('install', () => {
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

function readPayload(event) {
  if (!event.data) return {};
  try {
    const payload = event.data.json();
    // Messaging payloads may nest the visible part under "notification".
    return Object.assign({}, payload.notification, payload);
  } catch (_) {
    return { body: event.data.text() };
  }
}

self.addEventListener('push', (event) => {
  const payload = readPayload(event);
  const title = typeof payload.title === 'string' && payload.title ? payload.title : 'Talvora POS';
  const options = {
    body: typeof payload.body === 'string' ? payload.body : '',
    icon: '/newlogo.png',
    badge: '/newlogo.png',
    data: payload.data && typeof payload.data === 'object' ? payload.data : {},
  };
  event.waitUntil(self.registration.showNotification(title, options));
});

self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  const data = event.notification.data || {};
  const link = typeof data.link === 'string' && data.link.startsWith('/') ? data.link : '/';
  const target = new URL(link, self.location.origin).href;
  event.waitUntil(
    self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((windows) => {
      for (const client of windows) {
        if (new URL(client.url).origin === self.location.origin && 'focus' in client) {
          if (link !== '/' && 'navigate' in client) client.navigate(target);
          return client.focus();
        }
      }
      return self.clients.openWindow ? self.clients.openWindow(target) : undefined;
    }),
  );
});
