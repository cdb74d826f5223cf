// AppRoot: the interface's outermost tree: the AppStore provider, the theme
// provider, the router, the theme transition overlay and the toast host.

import { Provider } from 'react-redux';
import { RouterProvider, type createBrowserRouter } from 'react-router-dom';
import type { AppStore } from '../store/app-store';
import { ThemeProvider } from '../theme/theme-context';
import { ThemeTransitionOverlay } from '../theme/ThemeTransitionOverlay';
import { ToastArea } from '../feedback/ToastArea';

export type AppRouter = ReturnType<typeof createBrowserRouter>;

export function AppRoot({ store, router }: { store: AppStore; router: AppRouter }) {
  return (
    <Provider store={store}>
      <ThemeProvider>
        <RouterProvider router={router} />
        <ThemeTransitionOverlay />
        <ToastArea />
      </ThemeProvider>
    </Provider>
  );
}
