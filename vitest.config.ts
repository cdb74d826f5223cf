// Unit tests of the interface: *.test.ts(x) beside the code, in jsdom.
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['{core,sales,catalog,industries,people,finance,platform}/**/*.test.{ts,tsx}'],
    setupFiles: ['core/test/setup.ts'],
    restoreMocks: true,
    unstubGlobals: true,
    css: false,
    testTimeout: 30_000,
  },
});
