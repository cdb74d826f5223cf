// Start-up of the interface: create the AppStore (restoring the session and
// the active branch from local storage), build the history router from the
// route table and mount AppRoot into #root.

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createBrowserRouter } from 'react-router-dom';
import { createAppStore } from '../store/app-store';
import { AppRoot } from './AppRoot';
import { routes } from './routes';
import { toRouteObjects } from './route-table';

export function startApp(container: HTMLElement | null): void {
  if (!container) throw new Error('The start page has no #root element');
  const store = createAppStore();
  const router = createBrowserRouter(toRouteObjects(routes));
  createRoot(container).render(
    <StrictMode>
      <AppRoot store={store} router={router} />
    </StrictMode>,
  );
}
