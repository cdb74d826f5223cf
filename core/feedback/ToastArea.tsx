// ToastArea: the one host of transient messages, top right, with coloured
// success, error, warning and info variants, a close button on every toast,
// and light or dark styling following the theme.

import { Toaster } from 'sonner';
import { useTheme } from '../theme/theme-context';

export function ToastArea() {
  const { theme } = useTheme();
  return <Toaster position="top-right" theme={theme} richColors closeButton />;
}
