// AuthLayout: the frame of the public session pages. On wide windows a
// dark-blue panel with the logo, the platform's pitch and its tags; beside it
// the form, always in light colours whatever the theme; for signed-out
// visitors the floating support chat.

import { lazy, Suspense, useEffect, useLayoutEffect, type ReactNode } from 'react';
import { useAppSelector } from '../../store/hooks';
import { useTheme } from '../../theme/theme-context';

const GuestSupportWidget = lazy(() => import('../../../platform/support/GuestSupportWidget'));

const TAGS = ['POS & Sales', 'HRMS', 'Real Estate', 'Medical', 'Multi-branch'];

/**
 * Keeps the document light while mounted and gives the theme its class back
 * afterwards. The class goes before the first paint, and again after the
 * theme provider's own effect, which runs after this component's effects.
 */
function useLightDocument(): void {
  const { theme } = useTheme();
  useLayoutEffect(() => {
    const root = document.documentElement;
    root.classList.remove('dark');
    return () => {
      root.classList.toggle('dark', theme === 'dark');
    };
  }, [theme]);
  useEffect(() => {
    let mounted = true;
    queueMicrotask(() => {
      if (mounted) document.documentElement.classList.remove('dark');
    });
    return () => {
      mounted = false;
    };
  }, [theme]);
}

export function AuthLayout({ children }: { children: ReactNode }) {
  useLightDocument();
  const signedIn = useAppSelector((state) => state.auth.user !== null);
  return (
    <div className="flex min-h-screen bg-white text-slate-900">
      <aside className="hidden w-[44%] flex-col justify-between bg-[#0b1d51] p-12 text-white lg:flex">
        <img src="/newlogo.png" alt="Talvora" width={56} height={56} className="h-14 w-14 rounded-xl" />
        <div className="space-y-6">
          <h2 className="text-4xl font-bold leading-tight">One Platform for Every Kind of Business</h2>
          <p className="text-lg text-blue-100">
            POS, HRMS, Real Estate, Medical, and more — everything you need to run your business, in one place.
          </p>
          <ul className="flex flex-wrap gap-2" aria-label="Features">
            {TAGS.map((tag) => (
              <li key={tag} className="rounded-full border border-white/20 bg-white/10 px-3 py-1 text-sm">
                {tag}
              </li>
            ))}
          </ul>
        </div>
        <p className="text-sm text-blue-200">Powered by Talvora</p>
      </aside>
      <main className="flex flex-1 items-center justify-center bg-slate-50 p-6">
        <div className="w-full max-w-md">{children}</div>
      </main>
      {signedIn ? null : (
        <Suspense fallback={null}>
          <GuestSupportWidget />
        </Suspense>
      )}
    </div>
  );
}

/** The white card that holds a form, with its title and line. */
export function AuthCard({ title, line, children }: { title: string; line?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-2xl border border-slate-200 bg-white p-8 shadow-sm">
      <h1 className="text-2xl font-bold text-slate-900">{title}</h1>
      {line ? <p className="mt-1 text-sm text-slate-500">{line}</p> : null}
      <div className="mt-6">{children}</div>
    </section>
  );
}

/** The red box of a failure shown inline. */
export function ErrorBox({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p role="alert" className="rounded-lg border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700">
      {message}
    </p>
  );
}

export const inputClass =
  'w-full rounded-md border border-gray-300 bg-white px-3 py-2 text-sm text-gray-900 placeholder-gray-400 outline-none focus:border-blue-500 focus:ring-1 focus:ring-blue-500';

export const primaryButtonClass =
  'w-full rounded-lg bg-blue-600 px-4 py-2.5 font-medium text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60';

export const linkClass = 'font-medium text-blue-600 hover:text-blue-700';
