import js from '@eslint/js';
import { defineConfig, globalIgnores } from 'eslint/config';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import importX from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// Folders depend on each other in one direction only:
// routes → features → output → frame → settings → core.
// The frame's header and the sign-in screen carry the server settings button,
// so settings sits below the frame. A feature may use another feature's api.ts,
// never its screens.
const FEATURES = ['catalog', 'stock', 'orders', 'reports', 'admin'];
const FEATURE_DIRS = FEATURES.map((f) => `./${f}`);

const layerZones = [
  {
    target: './core',
    from: ['./settings', './frame', './output', './routes', ...FEATURE_DIRS],
    message: 'core is the bottom layer and imports from no other folder.',
  },
  {
    target: './settings',
    from: ['./frame', './output', './routes', ...FEATURE_DIRS],
    message: 'settings may import from core only.',
  },
  {
    target: './frame',
    from: ['./output', './routes', ...FEATURE_DIRS],
    message: 'frame may import from settings and core only.',
  },
  {
    target: './output',
    from: ['./routes', ...FEATURE_DIRS],
    message: 'output may import from frame, settings and core only.',
  },
  ...FEATURES.map((feature) => ({
    target: `./${feature}`,
    from: './routes',
    message: 'Routes import screens, never the other way round.',
  })),
  ...FEATURES.flatMap((feature) =>
    FEATURES.filter((other) => other !== feature).map((other) => ({
      target: `./${feature}`,
      from: `./${other}`,
      except: ['./api.ts'],
      message: `${feature} may use ${other}/api.ts only, never its screens.`,
    })),
  ),
];

export default defineConfig([
  globalIgnores(['dist/', 'node_modules/', 'coverage/']),
  {
    files: ['**/*.{ts,tsx}'],
    extends: [
      js.configs.recommended,
      tseslint.configs.strictTypeChecked,
      tseslint.configs.stylisticTypeChecked,
      reactHooks.configs.flat.recommended,
      importX.flatConfigs.recommended,
      importX.flatConfigs.typescript,
    ],
    languageOptions: {
      ecmaVersion: 2023,
      globals: globals.browser,
      parserOptions: {
        projectService: true,
        tsconfigRootDir: import.meta.dirname,
      },
    },
    settings: {
      'import-x/resolver-next': [createTypeScriptImportResolver({ alwaysTryTypes: true })],
    },
    rules: {
      'import-x/no-cycle': 'error',
      'import-x/no-restricted-paths': [
        'error',
        { basePath: import.meta.dirname, zones: layerZones },
      ],
      'import-x/no-default-export': 'error',
      '@typescript-eslint/restrict-template-expressions': ['error', { allowNumber: true }],
    },
  },
  {
    files: ['vite.config.ts'],
    languageOptions: { globals: globals.node },
    rules: { 'import-x/no-default-export': 'off' },
  },
  {
    files: ['*.js'],
    extends: [js.configs.recommended, tseslint.configs.disableTypeChecked],
    languageOptions: { globals: globals.node },
  },
]);
