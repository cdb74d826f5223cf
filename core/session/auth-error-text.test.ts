// AuthErrorText: which part of a failed answer becomes the rejection text.
import { describe, expect, it } from 'vitest';
import { AuthErrorText } from './auth-error-text';

describe('AuthErrorText', () => {
  it.each([
    { body: '{"message":"Invalid credentials"}', statusText: 'Bad Request', expected: 'Invalid credentials' },
    { body: '{"message":"First","error":"Second"}', statusText: 'Bad Request', expected: 'First' },
    { body: '{"message":{"email":"taken"}}', statusText: 'Conflict', expected: '{"email":"taken"}' },
    { body: '{"message":null,"error":"Account locked"}', statusText: 'Forbidden', expected: 'Account locked' },
    { body: '{"error":["a","b"]}', statusText: 'Bad Request', expected: '["a","b"]' },
    { body: '{"detail":"ignored"}', statusText: 'Unprocessable Entity', expected: 'Unprocessable Entity' },
    { body: '{}', statusText: '', expected: 'Request failed' },
    { body: '["message"]', statusText: 'Bad Request', expected: 'Bad Request' },
    { body: 'Service unavailable, try later', statusText: 'Service Unavailable', expected: 'Service unavailable, try later' },
    { body: '', statusText: 'Bad Gateway', expected: 'Bad Gateway' },
    { body: '', statusText: '', expected: 'Request failed' },
  ])('$body with status text "$statusText" gives "$expected"', async ({ body, statusText, expected }) => {
    expect(await AuthErrorText(new Response(body, { status: 400, statusText }))).toBe(expected);
  });
});
