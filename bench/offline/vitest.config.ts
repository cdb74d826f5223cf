import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/offline/offline.bench-run.ts'],
    testTimeout: 120_000,
    reporters: ['default'],
  },
});
