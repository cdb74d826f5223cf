// Tests of the password field's show/hide button.
import { describe, expect, it } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PasswordInput } from './PasswordInput';


describe('PasswordInput', () => {
  it('shows and hides the text', async () => {
    render(<PasswordInput aria-label="Password" defaultValue="s3cret" />);
    const field = screen.getByLabelText('Password') as HTMLInputElement;
    expect(field.type).toBe('password');
    await userEvent.click(screen.getByRole('button', { name: 'Show password' }));
    expect(field.type).toBe('text');
    await userEvent.click(screen.getByRole('button', { name: 'Hide password' }));
    expect(field.type).toBe('password');
    expect(field.value).toBe('s3cret');
  });

  it('is skipped by the Tab key', async () => {
    render(
      <>
        <PasswordInput aria-label="Password" />
        <input aria-label="Next field" />
      </>,
    );
    await userEvent.click(screen.getByLabelText('Password'));
    await userEvent.tab();
    expect(document.activeElement).toBe(screen.getByLabelText('Next field'));
  });
});
