// ToastArea shows the toasts views raise, each with a close button.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ThemeProvider } from '../theme/theme-context';
import { ToastArea } from './ToastArea';
import { toast } from './toast';

afterEach(() => {
  toast.dismiss();
});

function renderArea() {
  render(
    <ThemeProvider>
      <ToastArea />
    </ThemeProvider>,
  );
}

describe('ToastArea', () => {
  it.each([
    ['success', 'Order completed successfully'],
    ['error', 'Failed to load products'],
    ['warning', 'Stock is low'],
    ['info', 'New version available'],
  ] as const)('shows a %s toast with its title, description and a close button', async (variant, title) => {
    renderArea();
    toast[variant](title, 'Details here');
    const item = (await screen.findByText(title)).closest('[data-sonner-toast]') as HTMLElement;
    expect([item.dataset.type, item.dataset.richColors]).toEqual([variant, 'true']);
    expect(within(item).getByText('Details here')).toBeTruthy();
    expect(within(item).getByRole('button', { name: /close/i })).toBeTruthy();
  });

  it('sits top right, follows the theme and closes a toast from its button', async () => {
    localStorage.setItem('app-theme', 'dark');
    renderArea();
    toast.error('Failed to create category');
    const title = await screen.findByText('Failed to create category');
    const list = title.closest('[data-sonner-toaster]') as HTMLElement;
    expect([list.dataset.yPosition, list.dataset.xPosition, list.dataset.sonnerTheme]).toEqual(['top', 'right', 'dark']);

    const item = title.closest('[data-sonner-toast]') as HTMLElement;
    fireEvent.click(within(item).getByRole('button', { name: /close/i }));
    await waitFor(() => expect(screen.queryByText('Failed to create category')).toBeNull());
  });
});
