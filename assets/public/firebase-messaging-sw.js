/*
 * Push service worker: shows a system notification for a push message that
 * no interface window handles. Messages reach it in two ways: a window whose
 * page is hidden forwards the message it received over the realtime socket
 * ({type: "push", message: {title, body, data}} by postMessage), and a push
 * event carries the same message as its JSON payload. The title defaults to
 * "Notification", the body to the empty text; the icon is "/logo.png".
 * Clicking a notification focuses (or opens) the interface. Self-contained:
 * it loads no other script.
 */
const DEFAULT_TITLE = 'Notification';
const ICON = '/logo.png';

self.addEventListener('install', () => {
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

function isRecord(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The visible part of a message: {title, body, data}, nested under "notification" or not. */
function readMessage(value) {
  if (!isRecord(value)) return { data: {} };
  const visible = isRecord(value.notification) ? Object.assign({}, value, value.notification) : value;
  return { title: visible.title, body: visible.body, data: isRecord(value.data) ? value.data : {} };
}

function show(message) {
  const title = typeof message.title === 'string' && message.title ? message.title : DEFAULT_TITLE;
  return self.registration.showNotification(title, {
    body: typeof message.body === 'string' ? message.body : '',
    icon: ICON,
    data: message.data,
  });
}

/** True when a window of the interface is visible and so shows the message itself. */
function windowHandles() {
  return self.clients
    .matchAll({ type: 'window', includeUncontrolled: true })
    .then((windows) => windows.some((client) => client.visibilityState === 'visible'));
}

self.addEventListener('message', (event) => {
  const frame = event.data;
  if (!isRecord(frame) || frame.type !== 'push') return;
  const source = event.source;
  if (source && typeof source.url === 'string' && new URL(source.url).origin !== self.location.origin) return;
  event.waitUntil(show(readMessage(frame.message)));
});

self.addEventListener('push', (event) => {
  let payload = {};
  if (event.data) {
    try {
      payload = event.data.json();
    } catch (_) {
      payload = { body: event.data.text() };
    }
  }
  const message = readMessage(isRecord(payload) && payload.type === 'push' ? payload.message : payload);
  event.waitUntil(windowHandles().then((handled) => (handled ? undefined : show(message))));
});

self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  const data = event.notification.data || {};
  // Only a path of this origin is opened.
  let target = new URL('/', self.location.origin).href;
  if (typeof data.link === 'string' && data.link.startsWith('/')) {
    const url = new URL(data.link, self.location.origin);
    if (url.origin === self.location.origin) target = url.href;
  }
  const link = new URL(target).pathname + new URL(target).search;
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
