// The portal layout: the frame of every portal view, its menu with the
// filter rule, the tour, the progress bar and the feedback prompt.
export { PortalLayout, SupportChatSlot } from './PortalLayout';
export {
  BranchModeHiddenPaths,
  ModuleSections,
  NavigationMenu,
  ProjectClientMenu,
  codesPass,
  entryIsActive,
  filterNavigationMenu,
  menuPrimaryDashboardRoute,
  pathIsActive,
  reportsRoute,
  type MenuEntry,
  type MenuSubEntry,
  type MenuUser,
  type ShownEntry,
} from './navigation-menu';
export {
  actingRole,
  displayedBusiness,
  displayedName,
  displayedRole,
  effectivePermissions,
  entryPermissions,
  headerLogoLink,
  isOperatorEntry,
  profilePath,
  settingsPath,
  showsSettings,
} from './layout-values';
export { AdminTourSteps, GuidedTourProvider, OperatorTourSteps, learnMorePath, tourSteps, useGuidedTour, type TourStep } from './GuidedTour';
export { FeedbackPrompt, FEEDBACK_SNOOZE_MS, feedbackSnoozed } from './FeedbackPrompt';
export { NavigationProgressBar } from './NavigationProgressBar';
export { AppDownloadLink, fetchApkUrl } from './AppDownloadLink';
export { useUnreadSupportCount, supportBadgeText } from './support-unread';
