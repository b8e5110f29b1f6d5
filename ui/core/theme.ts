import { createTheme, type CSSVariablesResolver, type MantineColorsTuple } from '@mantine/core';

/** The typeface of every text and heading, with system fallbacks while it loads. */
export const FONT_FAMILY =
  "'Fira Sans', system-ui, -apple-system, 'Segoe UI', Roboto, 'Helvetica Neue', Arial, sans-serif";

const navy: MantineColorsTuple = [
  '#EFF3FF',
  '#DCE4FA',
  '#B9C9F4',
  '#8FA6EA',
  '#6583DE',
  '#4162CE',
  '#2A4CBC',
  '#1E40AF',
  '#1A3590',
  '#162B72',
];

const amber: MantineColorsTuple = [
  '#FFF8ED',
  '#FDECD2',
  '#F9D6A3',
  '#F4BD72',
  '#E99F40',
  '#DD8420',
  '#D97706',
  '#B45F05',
  '#8F4A08',
  '#6E390A',
];

const red: MantineColorsTuple = [
  '#FEF2F2',
  '#FEE2E2',
  '#FECACA',
  '#FCA5A5',
  '#F87171',
  '#EF4444',
  '#DC2626',
  '#B91C1C',
  '#991B1B',
  '#7F1D1D',
];

/**
 * Colours of the window frame, exposed as CSS variables so that screens and
 * plain style sheets share one definition.
 */
export const frameColors = {
  '--app-bg': '#F8FAFC',
  '--app-muted': '#475569',
  '--app-border': '#DBEAFE',
} as const;

export const theme = createTheme({
  fontFamily: FONT_FAMILY,
  headings: { fontFamily: FONT_FAMILY, fontWeight: '600' },
  colors: { navy, amber, red },
  primaryColor: 'navy',
  primaryShade: 7,
  spacing: { xs: '8px', sm: '12px', md: '16px', lg: '24px', xl: '32px' },
  defaultRadius: 'sm',
});

// The program has only a light look, so the frame colours are the same
// whichever scheme the browser would prefer. Mantine's "dimmed" text is the
// program's muted grey, so that every small secondary text looks alike.
export const cssVariablesResolver: CSSVariablesResolver = () => ({
  variables: { ...frameColors },
  light: { '--mantine-color-dimmed': frameColors['--app-muted'] },
  dark: { '--mantine-color-dimmed': frameColors['--app-muted'] },
});
