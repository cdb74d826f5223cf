// Placeholder sign-in page: the logo, the product name and the theme toggle.
import { useTheme } from '../../theme/theme-context';
import { ThemeToggle } from './ThemeToggle';

export default function SignInPlaceholderView() {
  const { theme } = useTheme();
  return (
    <main className="flex min-h-screen items-center justify-center p-6">
      <section className="relative w-full max-w-sm rounded-2xl border border-slate-200 bg-white p-8 text-center shadow-lg dark:border-slate-800 dark:bg-slate-900">
        <div className="absolute top-3 right-3">
          <ThemeToggle />
        </div>
        <img
          src={theme === 'dark' ? '/talvoraLogoWT.png' : '/talvoraLogo.png'}
          alt="Talvora"
          width={240}
          height={60}
          className="mx-auto"
        />
        <h1 className="mt-6 text-2xl font-semibold">Talvora POS</h1>
      </section>
    </main>
  );
}
