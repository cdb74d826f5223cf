// GuidedTour: a step-by-step walk over the sidebar. Each step dims the window,
// cuts out the menu entry carrying its tour key (data-tour) and shows a card
// with the step's title and text. A step whose entry is not in the menu shows
// its card in the middle of the window without a cut-out.

import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { X } from 'lucide-react';

export interface TourStep {
  key: string;
  title: string;
  description: string;
}

export const AdminTourSteps: readonly TourStep[] = [
  { key: 'dashboard', title: 'Dashboard', description: 'Your business at a glance — revenue, transactions, and alerts all in one place.' },
  { key: 'pos', title: 'Point of Sale', description: 'Process sales, scan barcodes, apply discounts, and accept payments.' },
  { key: 'customers', title: 'Customers', description: 'Manage customer profiles and track purchase history.' },
  { key: 'orders', title: 'Invoices', description: 'View all transactions, print invoices, and process refunds.' },
  { key: 'staff', title: 'Staff', description: 'Add team members, assign roles, and control access permissions.' },
  { key: 'reports', title: 'Reports', description: 'Analyze revenue trends, top products, and business performance.' },
  { key: 'marketplace', title: 'Marketplace', description: 'Buy wholesale products from approved vendors at bulk prices.' },
];

export const OperatorTourSteps: readonly TourStep[] = [
  { key: 'sa-dashboard', title: 'Platform Dashboard', description: 'Monitor all businesses, revenue, and platform-wide health metrics.' },
  { key: 'sa-businesses', title: 'Businesses', description: 'View and manage every business registered on the platform.' },
  { key: 'sa-activity-logs', title: 'Activity Logs', description: 'Track every action taken across the platform for full audit visibility.' },
  { key: 'sa-business-types', title: 'Business Types', description: 'Define industry types and control which modules each type can access.' },
  { key: 'sa-business-categories', title: 'Business Categories', description: 'Organise businesses into categories for filtering and reporting.' },
  { key: 'sa-revenue-reports', title: 'Revenue Reports', description: 'View platform-wide earnings, subscriptions, and financial summaries.' },
  { key: 'sa-settings', title: 'Platform Settings', description: 'Configure global settings, currency, and platform-level preferences.' },
  { key: 'sa-legal-pages', title: 'Legal Pages', description: 'Manage Terms of Service, Privacy Policy, and other legal content.' },
  { key: 'sa-documents', title: 'Documents', description: 'Store and share platform-level documents with businesses.' },
  { key: 'sa-vendors', title: 'Vendors', description: 'Approve and manage vendors who sell on the marketplace.' },
  { key: 'sa-demo-requests', title: 'Demo Requests', description: 'Review and respond to demo booking requests from prospects.' },
  { key: 'sa-chat-support', title: 'Chat Support', description: 'Handle customer support conversations from businesses in real time.' },
  { key: 'sa-team', title: 'Team', description: 'Invite support staff and assign their platform-level permissions.' },
];

export function tourSteps(role: string): readonly TourStep[] {
  return role === 'admin' ? AdminTourSteps : OperatorTourSteps;
}

export function learnMorePath(role: string, key: string): string {
  return `${role === 'admin' ? '/admin/learn' : '/super-admin/learn'}/${key}`;
}

const CUTOUT_MARGIN = 6;

interface TourValue {
  /** Starts the tour at its first step. */
  start: () => void;
  active: boolean;
}

const TourContext = createContext<TourValue>({ start: () => {}, active: false });

export function useGuidedTour(): TourValue {
  return useContext(TourContext);
}

export function GuidedTourProvider({ role, children }: { role: string; children: ReactNode }) {
  const [step, setStep] = useState<number | null>(null);
  const start = useCallback(() => setStep(0), []);
  const value = useMemo(() => ({ start, active: step !== null }), [start, step]);
  const steps = tourSteps(role);
  return (
    <TourContext.Provider value={value}>
      {children}
      {step !== null && steps.length > 0 && (
        <TourOverlay steps={steps} index={Math.min(step, steps.length - 1)} role={role} onStep={setStep} onClose={() => setStep(null)} />
      )}
    </TourContext.Provider>
  );
}

interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

function anchorBox(key: string): Box | null {
  const anchor = Array.from(document.querySelectorAll<HTMLElement>('[data-tour]')).find((node) => node.dataset.tour === key);
  if (!anchor) return null;
  anchor.scrollIntoView?.({ block: 'nearest' });
  const rect = anchor.getBoundingClientRect();
  if (rect.width === 0 && rect.height === 0) return null;
  return {
    top: rect.top - CUTOUT_MARGIN,
    left: rect.left - CUTOUT_MARGIN,
    width: rect.width + 2 * CUTOUT_MARGIN,
    height: rect.height + 2 * CUTOUT_MARGIN,
  };
}

function TourOverlay({
  steps,
  index,
  role,
  onStep,
  onClose,
}: {
  steps: readonly TourStep[];
  index: number;
  role: string;
  onStep: (index: number) => void;
  onClose: () => void;
}) {
  const navigate = useNavigate();
  const step = steps[index];
  const [box, setBox] = useState<Box | null>(null);

  useLayoutEffect(() => {
    setBox(anchorBox(step.key));
  }, [step.key]);

  useEffect(() => {
    const place = () => setBox(anchorBox(step.key));
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('resize', place);
    document.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('resize', place);
      document.removeEventListener('keydown', onKey);
    };
  }, [step.key, onClose]);

  const last = index === steps.length - 1;
  const cardStyle = box
    ? { top: Math.max(8, Math.min(box.top, window.innerHeight - 260)), left: Math.min(box.left + box.width + 12, window.innerWidth - 340) }
    : { top: '50%', left: '50%', transform: 'translate(-50%, -50%)' };

  return (
    <div className="fixed inset-0 z-[70]" role="presentation">
      {box ? (
        <div
          aria-hidden="true"
          className="pointer-events-none fixed rounded-lg"
          style={{ ...box, boxShadow: '0 0 0 9999px rgba(0, 0, 0, 0.5)' }}
        />
      ) : (
        <div aria-hidden="true" className="fixed inset-0 bg-black/50" />
      )}
      <div
        role="dialog"
        aria-label={step.title}
        className="fixed w-80 rounded-xl bg-white p-4 shadow-xl dark:bg-gray-900"
        style={cardStyle}
      >
        <div className="flex items-center justify-between">
          <span className="text-xs font-medium text-gray-500 dark:text-gray-400">
            {index + 1} / {steps.length}
          </span>
          <button type="button" aria-label="Close tour" onClick={onClose} className="rounded p-1 text-gray-400 hover:bg-gray-100 dark:hover:bg-gray-800">
            <X aria-hidden="true" className="h-4 w-4" />
          </button>
        </div>
        <h3 className="mt-1 font-semibold text-gray-900 dark:text-gray-100">{step.title}</h3>
        <p className="mt-1 text-sm text-gray-600 dark:text-gray-300">{step.description}</p>
        <div className="mt-3 flex gap-1.5">
          {steps.map((item, position) => (
            <button
              key={item.key}
              type="button"
              aria-label={`Step ${position + 1}`}
              aria-current={position === index ? 'step' : undefined}
              onClick={() => onStep(position)}
              className={`h-2 w-2 rounded-full ${position === index ? 'bg-blue-600' : 'bg-gray-300 dark:bg-gray-600'}`}
            />
          ))}
        </div>
        <div className="mt-4 flex items-center justify-between gap-2">
          <button
            type="button"
            onClick={() => {
              onClose();
              navigate(learnMorePath(role, step.key));
            }}
            className="text-sm font-medium text-blue-600 hover:underline dark:text-blue-400"
          >
            Learn More
          </button>
          <div className="flex gap-2">
            {index > 0 && (
              <button type="button" onClick={() => onStep(index - 1)} className="rounded-lg border border-gray-300 px-3 py-1.5 text-sm dark:border-gray-600">
                Prev
              </button>
            )}
            <button
              type="button"
              onClick={() => (last ? onClose() : onStep(index + 1))}
              className="rounded-lg bg-blue-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-blue-700"
            >
              {last ? 'Done' : 'Next'}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
