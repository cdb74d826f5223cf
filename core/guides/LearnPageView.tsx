// LearnPageView ("/admin/learn/:key", "/super-admin/learn/:key"): one guide,
// from the service's record where written, else the built-in help.

import { useEffect, useState } from 'react';
import { Link, useLocation, useParams } from 'react-router-dom';
import { ArrowLeft, ImageIcon, Loader2, MonitorPlay, Video } from 'lucide-react';
import { guideContent } from './guide-content';
import { hubPath, loadGuide, type GuideRecord } from './guides-api';

function ComingSoon() {
  return <span className="ml-2 rounded bg-gray-200 px-1.5 py-0.5 text-xs font-medium text-gray-600 dark:bg-gray-700 dark:text-gray-300">Coming Soon</span>;
}

function LinkButton({ url, label, icon: Icon }: { url: string | null; label: string; icon: typeof Video }) {
  const open = () => {
    if (url) window.open(url, '_blank', 'noopener,noreferrer');
  };
  return (
    <button
      type="button"
      disabled={!url}
      onClick={open}
      className="inline-flex items-center rounded-md border border-gray-300 bg-white px-4 py-2 text-sm font-medium text-gray-800 hover:bg-gray-50 disabled:cursor-not-allowed disabled:opacity-60 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100"
    >
      <Icon aria-hidden className="mr-2 h-4 w-4" />
      {label}
      {!url && <ComingSoon />}
    </button>
  );
}

export default function LearnPageView() {
  const { key = '' } = useParams();
  const { pathname } = useLocation();
  const [record, setRecord] = useState<GuideRecord | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    setLoading(true);
    void loadGuide(pathname, key).then((found) => {
      if (!live) return;
      setRecord(found);
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [pathname, key]);

  const hub = hubPath(pathname);
  if (loading) {
    return (
      <div className="flex justify-center p-12" role="status" aria-label="Loading">
        <Loader2 aria-hidden className="h-8 w-8 animate-spin text-blue-600" />
      </div>
    );
  }
  const content = guideContent(key, record);
  if (!content) {
    return (
      <div className="space-y-4 p-6 text-center">
        <p className="text-lg text-gray-700 dark:text-gray-300">Guide not found.</p>
        <Link to={hub} className="text-blue-600 hover:underline dark:text-blue-400">
          Back to Guides
        </Link>
      </div>
    );
  }
  const Icon = content.icon;
  const shots = content.screenshots;
  return (
    <article className="mx-auto max-w-4xl space-y-8 p-6">
      <Link to={hub} className="inline-flex items-center gap-1 text-sm text-blue-600 hover:underline dark:text-blue-400">
        <ArrowLeft aria-hidden className="h-4 w-4" /> All Guides
      </Link>
      <header className="flex items-start gap-4">
        <span className={`rounded-xl p-3 ${content.color}`}>
          <Icon aria-hidden className="h-8 w-8" />
        </span>
        <div>
          <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">{content.title}</h1>
          <p className="mt-1 text-gray-600 dark:text-gray-400">{content.subtitle}</p>
        </div>
      </header>
      {content.overview && <p className="leading-relaxed text-gray-700 dark:text-gray-300">{content.overview}</p>}
      <div className="flex flex-wrap gap-3">
        <LinkButton url={content.tutorialUrl} label="Interactive Tutorial" icon={MonitorPlay} />
        <LinkButton url={content.videoUrl} label="Watch Video" icon={Video} />
      </div>
      {content.cards.length > 0 && (
        <section>
          <h2 className="mb-3 text-lg font-semibold text-gray-900 dark:text-gray-100">Key Features</h2>
          <div className="grid gap-4 sm:grid-cols-3">
            {content.cards.map((card, index) => (
              <div key={index} className="rounded-lg border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
                <h3 className="font-medium text-gray-900 dark:text-gray-100">{card.title}</h3>
                <p className="mt-1 text-sm text-gray-600 dark:text-gray-400">{card.description}</p>
              </div>
            ))}
          </div>
        </section>
      )}
      <section>
        <h2 className="mb-3 text-lg font-semibold text-gray-900 dark:text-gray-100">
          Screenshots{shots.length > 1 && <span className="ml-1 text-sm font-normal text-gray-500">({shots.length} images)</span>}
        </h2>
        {shots.length > 0 ? (
          <div className="grid gap-4 sm:grid-cols-2">
            {shots.map((shot, index) => (
              <figure key={index} className="overflow-hidden rounded-lg border border-gray-200 dark:border-gray-700">
                <img src={shot.url} alt={shot.label ?? `Screenshot ${index + 1}`} className="w-full" />
                {shot.label && <figcaption className="p-2 text-sm text-gray-600 dark:text-gray-400">{shot.label}</figcaption>}
              </figure>
            ))}
          </div>
        ) : (
          <div className="flex flex-col items-center rounded-lg border-2 border-dashed border-gray-300 p-8 text-center dark:border-gray-600">
            <ImageIcon aria-hidden className="h-10 w-10 text-gray-400" />
            <p className="mt-2 font-medium text-gray-800 dark:text-gray-200">
              {content.screenshotLabel}
              <ComingSoon />
            </p>
            <p className="mt-1 text-sm text-gray-500">{content.screenshotDescription}</p>
          </div>
        )}
      </section>
      {content.steps.length > 0 && (
        <section>
          <h2 className="mb-3 text-lg font-semibold text-gray-900 dark:text-gray-100">Step-by-Step Guide</h2>
          <ol className="space-y-3">
            {content.steps.map((step, index) => (
              <li key={index} className="flex gap-3">
                <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded-full bg-blue-600 text-sm font-semibold text-white">{index + 1}</span>
                <div>
                  <h3 className="font-medium text-gray-900 dark:text-gray-100">{step.title}</h3>
                  <p className="text-sm text-gray-600 dark:text-gray-400">{step.description}</p>
                </div>
              </li>
            ))}
          </ol>
        </section>
      )}
    </article>
  );
}
