// Must stay the first import: it prepares React's refresh runtime before any
// component module runs in development, and is empty in a production build.
import '@vitejs/plugin-react/preamble';
import '@fontsource/fira-sans/latin-400.css';
import '@fontsource/fira-sans/latin-500.css';
import '@fontsource/fira-sans/latin-600.css';
import '@fontsource/fira-sans/latin-700.css';
import '@fontsource/fira-sans/latin-ext-400.css';
import '@fontsource/fira-sans/latin-ext-500.css';
import '@fontsource/fira-sans/latin-ext-600.css';
import '@fontsource/fira-sans/latin-ext-700.css';
import '@fontsource/fira-sans/vietnamese-400.css';
import '@fontsource/fira-sans/vietnamese-500.css';
import '@fontsource/fira-sans/vietnamese-600.css';
import '@fontsource/fira-sans/vietnamese-700.css';
import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';

import { MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { APP_TITLE } from './core/app-identity';
import { cssVariablesResolver, theme } from './core/theme';
import { PlaceholderPage } from './frame/PlaceholderPage';

document.title = APP_TITLE;

const rootElement = document.getElementById('root');
if (!rootElement) throw new Error('index.html has no #root element');

createRoot(rootElement).render(
  <StrictMode>
    <MantineProvider
      theme={theme}
      cssVariablesResolver={cssVariablesResolver}
      forceColorScheme="light"
    >
      <Notifications position="top-right" limit={5} autoClose={4000} containerWidth={440} />
      <PlaceholderPage />
    </MantineProvider>
  </StrictMode>,
);
