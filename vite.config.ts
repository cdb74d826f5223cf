// Build of the interface: the start page and entry live in assets/, the code in
// core/ and the domain folders. Output goes to dist/ui unless the caller passes
// --outDir (the CMake build does); files are hashed under /assets/.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const fromHere = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  root: fromHere('./assets'),
  publicDir: fromHere('./assets/public'),
  envDir: fromHere('.'),
  base: '/',
  plugins: [react(), tailwindcss()],
  build: {
    outDir: fromHere('./dist/ui'),
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
    // WebKit supports modulepreload natively; no polyfill in the entry.
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 1024,
  },
  server: {
    // In development the page is served over http, so the interface calls the
    // same origin; forward those calls to a local service.
    proxy: { '/api': 'http://127.0.0.1:8787' },
  },
});
