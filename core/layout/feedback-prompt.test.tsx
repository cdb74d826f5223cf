// FeedbackPrompt: asked only when the service finds the user eligible and no
// snooze is running; "Maybe later" snoozes it for 14 days; a sent rating
// removes the snooze; a refused or failed submission keeps the dialog open
// with its message.
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { stubService, type StubReply } from '../session/testing/service-stub';
import { FEEDBACK_SNOOZE_MS, FeedbackPrompt } from './FeedbackPrompt';

const KEY = 'talvora_feedback_dismissed_until';
const eligible = { body: { data: { eligible: true } } };

function open(answers: Record<string, StubReply | StubReply[]> = {}) {
  const service = stubService({ 'GET /admin/feedback/status': eligible, ...answers });
  render(<FeedbackPrompt userId="u1" />);
  return service;
}

const dialog = () => screen.findByRole('dialog', { name: "How's Talvora working for you?" });
const submitButton = () => screen.getByRole('button', { name: 'Submit feedback' }) as HTMLButtonElement;

describe('FeedbackPrompt', () => {
  it('sends the chosen rating with the trimmed comment and removes the snooze', async () => {
    localStorage.setItem(KEY, String(Date.now() - 1000));
    const service = open({ 'POST /admin/feedback': { status: 201, body: { data: { id: '1' } } } });
    await dialog();
    expect(submitButton().disabled).toBe(true);
    expect(screen.getAllByRole('button', { name: /star/ }).map((star) => star.getAttribute('aria-label'))).toEqual([
      '1 star',
      '2 stars',
      '3 stars',
      '4 stars',
      '5 stars',
    ]);

    fireEvent.click(screen.getByRole('button', { name: '4 stars' }));
    fireEvent.change(screen.getByLabelText("Anything you'd like to share? (optional)"), { target: { value: '  Fast checkout  ' } });
    fireEvent.click(submitButton());

    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(service.sent('POST /admin/feedback').map((call) => call.body)).toEqual([{ rating: 4, comment: 'Fast checkout' }]);
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it('leaves an empty comment out', async () => {
    const service = open({ 'POST /admin/feedback': { status: 201, body: { data: {} } } });
    await dialog();
    fireEvent.click(screen.getByRole('button', { name: '1 star' }));
    fireEvent.change(screen.getByLabelText("Anything you'd like to share? (optional)"), { target: { value: '   ' } });
    fireEvent.click(submitButton());
    await waitFor(() => expect(service.sent('POST /admin/feedback')).toHaveLength(1));
    expect(service.sent('POST /admin/feedback')[0].body).toEqual({ rating: 1 });
  });

  it.each([
    { name: 'Maybe later', close: () => fireEvent.click(screen.getByRole('button', { name: 'Maybe later' })) },
    { name: 'the close button', close: () => fireEvent.click(screen.getByRole('button', { name: 'Close' })) },
    { name: 'Escape', close: () => fireEvent.keyDown(document, { key: 'Escape' }) },
  ])('snoozes for 14 days when closed with $name, and is not asked again meanwhile', async ({ close }) => {
    const before = Date.now();
    open();
    await dialog();
    close();
    expect(screen.queryByRole('dialog')).toBeNull();
    const until = Number(localStorage.getItem(KEY));
    expect(until).toBeGreaterThanOrEqual(before + FEEDBACK_SNOOZE_MS);
    expect(until).toBeLessThanOrEqual(Date.now() + FEEDBACK_SNOOZE_MS);

    const again = stubService({ 'GET /admin/feedback/status': eligible });
    render(<FeedbackPrompt userId="u1" />);
    expect(again.sent('GET /admin/feedback/status')).toHaveLength(0);
  });

  it.each([
    { answer: { status: 400, body: { message: 'rating must be between 1 and 5' } }, shown: 'rating must be between 1 and 5' },
    { answer: { status: 500, body: 'oops' }, shown: 'Could not submit feedback. Please try again.' },
    { answer: new Error(''), shown: 'Something went wrong. Please try again.' },
  ])('shows "$shown" when the submission fails and keeps the dialog', async ({ answer, shown }) => {
    open({ 'POST /admin/feedback': answer });
    await dialog();
    fireEvent.click(screen.getByRole('button', { name: '5 stars' }));
    fireEvent.click(submitButton());
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it.each([
    { name: 'not eligible', answer: { body: { data: { eligible: false } } } },
    { name: 'the check fails', answer: { status: 404, body: { message: 'No route' } } },
  ])('stays closed when $name', async ({ answer }) => {
    const service = open({ 'GET /admin/feedback/status': answer });
    await waitFor(() => expect(service.sent('GET /admin/feedback/status')).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
