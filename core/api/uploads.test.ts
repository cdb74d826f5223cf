// The uploaded-file helper against a stubbed service: what an upload answers,
// and the address an image shows for stored values old and new.
import { describe, expect, it } from 'vitest';
import { stubService } from '../session/testing/service-stub';
import { ApiBaseUrl } from './base-url';
import { uploadFile, uploadedImageSource } from './uploads';

const origin = ApiBaseUrl.replace(/\/api\/v1$/, '');

describe('uploadFile', () => {
  it.each([
    { what: 'the address and key', answer: { body: { data: { url: 'http://files.test/uploads/a1.png', key: 'a1.png' } } }, result: { url: 'http://files.test/uploads/a1.png', key: 'a1.png' } },
    { what: 'only a key', answer: { body: { data: { key: 'a1.png' } } }, result: { url: `${origin}/uploads/a1.png`, key: 'a1.png' } },
    { what: 'no key', answer: { body: { data: { url: 'http://files.test/x' } } }, result: null },
    { what: 'a refusal', answer: { status: 400, body: { message: 'File type not allowed' } }, result: null },
    { what: 'no network', answer: new TypeError('Failed to fetch'), result: null },
  ])('answers $what with $result', async ({ answer, result }) => {
    stubService({ 'POST /upload': answer });
    expect(await uploadFile(new Blob(['x'], { type: 'image/png' }))).toEqual(result);
  });
});

describe('uploadedImageSource', () => {
  it.each([
    ['b7f0c2.png', `${origin}/uploads/b7f0c2.png`],
    ['http://127.0.0.1:8787/uploads/b7f0c2.png', 'http://127.0.0.1:8787/uploads/b7f0c2.png'],
    ['https://cdn.test/logo.png', 'https://cdn.test/logo.png'],
    ['/newlogo.png', '/newlogo.png'],
    ['blob:http://x/1', 'blob:http://x/1'],
    ['', null],
    [null, null],
  ])('shows %j as %j', (value, address) => {
    expect(uploadedImageSource(value)).toBe(address);
  });
});
