// LearnHubView ("/admin/learn", "/super-admin/learn"): the guide topics of the
// portal, grouped by area, each card leading to its page. Topics the reader's
// business or codes do not cover are left out.

import { useEffect, useMemo, useState } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { ArrowRight, PlayCircle } from 'lucide-react';
import { useAppSelector } from '../store/hooks';
import { useGuidedTour } from '../layout/GuidedTour';
import { BuiltInGuides, DefaultGuideColor, DefaultGuideIcon } from './built-in';
import { guidePortal, hubPath, loadServerCodes } from './guides-api';
import { BusinessGuideGroups, OperatorGuideGroups, hubSections, type GuideKey } from './topics';

function TopicCard({ topic, base }: { topic: GuideKey; base: string }) {
  const builtIn = BuiltInGuides[topic.key];
  const Icon = builtIn?.icon ?? DefaultGuideIcon;
  return (
    <Link
      to={`${base}/${topic.key}`}
      data-testid={`guide-card-${topic.key}`}
      className="flex flex-col rounded-lg border border-gray-200 bg-white p-4 shadow-sm transition hover:border-blue-400 hover:shadow dark:border-gray-700 dark:bg-gray-900"
    >
      <div className="flex items-start gap-3">
        <span className={`rounded-lg p-2 ${builtIn?.color ?? DefaultGuideColor}`}>
          <Icon aria-hidden className="h-5 w-5" />
        </span>
        <div className="min-w-0">
          <h3 className="font-semibold text-gray-900 dark:text-gray-100">{builtIn?.title ?? topic.label}</h3>
          <p className="mt-1 text-sm text-gray-600 dark:text-gray-400">
            {builtIn?.subtitle ?? 'Guide coming soon — check back after content is added.'}
          </p>
        </div>
      </div>
      <span className="mt-auto flex items-center gap-1 pt-3 text-sm font-medium text-blue-600 dark:text-blue-400">
        Read guide <ArrowRight aria-hidden className="h-4 w-4" />
      </span>
    </Link>
  );
}

export default function LearnHubView() {
  const { pathname } = useLocation();
  const user = useAppSelector((state) => state.auth.user);
  const tour = useGuidedTour();
  const operators = guidePortal(pathname) === 'operators';
  const [serverCodes, setServerCodes] = useState<Record<string, string[]>>({});

  useEffect(() => {
    if (operators) return;
    let live = true;
    void loadServerCodes().then((codes) => live && setServerCodes(codes));
    return () => {
      live = false;
    };
  }, [operators]);

  const sections = useMemo(
    () => hubSections(operators ? OperatorGuideGroups : BusinessGuideGroups, user ?? {}, serverCodes),
    [operators, user, serverCodes],
  );
  const base = hubPath(pathname);

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">Learn &amp; Guides</h1>
          <p className="mt-1 max-w-3xl text-sm text-gray-600 dark:text-gray-400">
            Step-by-step guides for every feature. Pick a topic below to get started, or take the interactive tour to see the platform highlights in under 2 minutes.
          </p>
        </div>
        <button
          type="button"
          onClick={tour.start}
          className="inline-flex items-center gap-2 rounded-md bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700"
        >
          <PlayCircle aria-hidden className="h-4 w-4" /> Take the Tour
        </button>
      </div>
      {sections.map((section) => (
        <section key={section.group} aria-label={section.group}>
          <h2 className="mb-3 text-lg font-semibold text-gray-800 dark:text-gray-200">{section.group}</h2>
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
            {section.topics.map((topic) => (
              <TopicCard key={`${section.group}-${topic.key}`} topic={topic} base={base} />
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}
