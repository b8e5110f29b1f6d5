import { fileURLToPath } from 'node:url';

import react from '@vitejs/plugin-react';
import { searchForWorkspaceRoot, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The desktop window runs scripts from files only, never inline ones, also
// when it shows the development server. The React refresh preamble is
// therefore imported as a module at the top of main.tsx, and the inline copy
// that the React plugin writes into the development page is removed here.
function withoutInlinePreamble(): Plugin {
  return {
    name: 'tavelo:without-inline-preamble',
    apply: 'serve',
    transformIndexHtml: {
      order: 'post',
      handler: (html) =>
        html.replace(
          /<script type="module">\s*import \{ injectIntoGlobalHook \}[\s\S]*?<\/script>\s*/,
          '',
        ),
    },
  };
}

// The same build is served from a plain static server and from the desktop
// shell's own URL scheme, so every asset is addressed from the root of the
// origin and nothing depends on a particular host name.
export default defineConfig({
  base: '/',
  plugins: [react(), withoutInlinePreamble()],
  server: {
    host: '127.0.0.1',
    port: 1420,
    strictPort: true,
    // The permission matrix is shared with the Warehouse API and lives beside
    // both projects, outside this folder; the development server may read it.
    fs: {
      allow: [
        searchForWorkspaceRoot(process.cwd()),
        fileURLToPath(new URL('../policy', import.meta.url)),
      ],
    },
  },
  preview: {
    host: '127.0.0.1',
    port: 1420,
    strictPort: true,
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./test-setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
    css: false,
    restoreMocks: true,
    unstubGlobals: true,
    unstubEnvs: true,
  },
});
