// Placeholder of a view that is not built yet.
export default function ComingSoonView({ title }: { title: string }) {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-2 p-6 text-center">
      <h1 className="text-2xl font-semibold">{title}</h1>
      <p className="text-slate-500 dark:text-slate-400">This page is coming soon.</p>
    </main>
  );
}
