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
import '@mantine/dates/styles.css';
import '@mantine/notifications/styles.css';
import 'dayjs/locale/vi';

import { MantineProvider } from '@mantine/core';
import { DatesProvider } from '@mantine/dates';
import { ModalsProvider } from '@mantine/modals';
import { Notifications } from '@mantine/notifications';
import { QueryClientProvider } from '@tanstack/react-query';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { APP_TITLE } from './core/app-identity';
import { createQueryClient } from './core/query';
import { AuthProvider } from './core/session';
import { cssVariablesResolver, theme } from './core/theme';
import { installWindowBehaviour } from './frame/window-behaviour';
import { AppRouter } from './routes/AppRouter';
import { createAppRouter } from './routes/router';
import { loadStoredApiUrl } from './settings/server-address';

document.title = APP_TITLE;
installWindowBehaviour();

const rootElement = document.getElementById('root');
if (!rootElement) throw new Error('index.html has no #root element');

// The stored server address must be in place before the session asks the
// server who is signed in; when it cannot be read the default address stays.
await loadStoredApiUrl().catch(() => false);

const queryClient = createQueryClient();
const router = createAppRouter();

createRoot(rootElement).render(
  <StrictMode>
    <MantineProvider
      theme={theme}
      cssVariablesResolver={cssVariablesResolver}
      forceColorScheme="light"
    >
      {/* Dates read with Vietnamese day and month names, weeks from Monday. */}
      <DatesProvider settings={{ locale: 'vi', firstDayOfWeek: 1 }}>
        <ModalsProvider modalProps={{ centered: true }}>
          <Notifications position="top-right" limit={5} autoClose={4000} containerWidth={440} />
          <QueryClientProvider client={queryClient}>
            <AuthProvider>
              <AppRouter router={router} />
            </AuthProvider>
          </QueryClientProvider>
        </ModalsProvider>
      </DatesProvider>
    </MantineProvider>
  </StrictMode>,
);
