// Test set-up: every test starts with empty storage, no theme class and no
// rendered tree. Views are lazily loaded chunks, which a loaded machine may
// take seconds to transform on first use, so screen queries wait longer than
// the library's default second.
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.documentElement.className = '';
});
