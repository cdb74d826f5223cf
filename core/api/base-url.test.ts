// Where the interface finds the service in each setting.
import { describe, expect, it } from 'vitest';
import { DESKTOP_API_BASE_URL, resolveApiBaseUrl } from './base-url';

describe('resolveApiBaseUrl', () => {
  it.each([
    { configured: 'https://api.talvora.test/api/v1/', page: 'talvora://app', expected: 'https://api.talvora.test/api/v1' },
    { configured: '', page: 'http://localhost:8080', expected: 'http://localhost:8080/api/v1' },
    { configured: undefined, page: 'https://pos.talvora.test', expected: 'https://pos.talvora.test/api/v1' },
    { configured: undefined, page: 'talvora://app', expected: DESKTOP_API_BASE_URL },
  ])('$configured on $page gives $expected', ({ configured, page, expected }) => {
    const url = new URL(page);
    expect(resolveApiBaseUrl(configured, { protocol: url.protocol, origin: url.origin })).toBe(expected);
  });
});
