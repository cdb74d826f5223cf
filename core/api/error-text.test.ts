// ApiErrorText: only the first present of message, error, detail, msg counts.
import { describe, expect, it } from 'vitest';
import { ApiErrorText } from './error-text';

describe('ApiErrorText', () => {
  it.each([
    { body: { message: '  Name is required \n' }, expected: 'Name is required' },
    { body: { error: 'Duplicate SKU' }, expected: 'Duplicate SKU' },
    { body: { detail: 'Too large' }, expected: 'Too large' },
    { body: { msg: 'Bad date' }, expected: 'Bad date' },
    { body: { message: 'First', error: 'Second' }, expected: 'First' },
    { body: { message: '   ', error: 'Second' }, expected: 'An error occurred' },
    { body: { message: null, error: 'Second' }, expected: 'Second' },
    { body: { message: { field: 'name' } }, expected: 'An error occurred' },
    { body: {}, expected: 'An error occurred' },
    { body: 'Internal Server Error', expected: 'An error occurred' },
    { body: null, expected: 'An error occurred' },
    { body: undefined, expected: 'An error occurred' },
    { body: ['message'], expected: 'An error occurred' },
  ])('$body gives "$expected"', ({ body, expected }) => {
    expect(ApiErrorText(body)).toBe(expected);
  });

  it('uses the given fallback', () => {
    expect(ApiErrorText({ message: '' }, 'Failed to save')).toBe('Failed to save');
  });
});
