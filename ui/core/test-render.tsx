import { MantineProvider } from '@mantine/core';
import { render, type RenderResult } from '@testing-library/react';
import type { ReactElement } from 'react';

import { cssVariablesResolver, theme } from './theme';

/** Renders a component inside the same providers the program uses. */
export function renderWithProviders(ui: ReactElement): RenderResult {
  return render(
    <MantineProvider
      theme={theme}
      cssVariablesResolver={cssVariablesResolver}
      forceColorScheme="light"
    >
      {ui}
    </MantineProvider>,
  );
}
