// The toast API views call: a title and an optional description per variant.

import { toast as host } from 'sonner';

type Show = (title: string, description?: string) => string | number;

const variant =
  (show: typeof host.success): Show =>
  (title, description) =>
    show(title, description === undefined ? undefined : { description });

export const toast = {
  success: variant(host.success),
  error: variant(host.error),
  warning: variant(host.warning),
  info: variant(host.info),
  /** A warning that stays `durationMs` and offers one action. */
  warningAction: (title: string, label: string, onClick: () => void, durationMs = 10000) =>
    host.warning(title, { duration: durationMs, action: { label, onClick } }),
  /** Closes one toast, or all of them without an id. */
  dismiss: (id?: string | number) => host.dismiss(id),
};
