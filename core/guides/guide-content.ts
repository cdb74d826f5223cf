// What a guide page shows: the service's record part by part, else the
// built-in help; the icon and colour always from the built-in entry.

import { BuiltInGuides, DefaultGuideColor, DefaultGuideIcon, type BuiltInGuide } from './built-in';
import type { GuideRecord, GuideScreenshot } from './guides-api';

export interface GuideContent extends BuiltInGuide {
  screenshots: readonly GuideScreenshot[];
  videoUrl: string | null;
  tutorialUrl: string | null;
}

const filled = (value: string | undefined | null): value is string => typeof value === 'string' && value.trim() !== '';
const nonEmpty = <T>(list: readonly T[] | undefined): list is readonly T[] => Array.isArray(list) && list.length > 0;

/** The page's content, or null with neither record nor built-in entry. */
export function guideContent(key: string, record: GuideRecord | null): GuideContent | null {
  const builtIn = Object.hasOwn(BuiltInGuides, key) ? BuiltInGuides[key] : undefined;
  if (!record && !builtIn) return null;
  return {
    icon: builtIn?.icon ?? DefaultGuideIcon,
    color: builtIn?.color ?? DefaultGuideColor,
    title: filled(record?.title) ? record.title : (builtIn?.title ?? ''),
    subtitle: filled(record?.subtitle) ? record.subtitle : (builtIn?.subtitle ?? ''),
    overview: filled(record?.overview) ? record.overview : (builtIn?.overview ?? ''),
    cards: nonEmpty(record?.cards) ? record.cards : (builtIn?.cards ?? []),
    steps: nonEmpty(record?.steps) ? record.steps : (builtIn?.steps ?? []),
    screenshots: record?.screenshots ?? [],
    screenshotLabel: builtIn?.screenshotLabel ?? 'Screenshot',
    screenshotDescription: builtIn?.screenshotDescription ?? 'Screenshot coming soon',
    videoUrl: filled(record?.videoUrl) ? record.videoUrl : null,
    tutorialUrl: filled(record?.tutorialUrl) ? record.tutorialUrl : null,
  };
}
