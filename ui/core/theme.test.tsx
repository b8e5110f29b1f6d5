import { Button } from '@mantine/core';
import { describe, expect, it } from 'vitest';

import { renderWithProviders } from './test-render';
import { theme } from './theme';

describe('theme', () => {
  it('uses navy as the primary colour at shade 7', () => {
    expect(theme.primaryColor).toBe('navy');
    expect(theme.primaryShade).toBe(7);
  });

  it.each([
    [
      'navy',
      [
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
      ],
    ],
    [
      'amber',
      [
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
      ],
    ],
    [
      'red',
      [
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
      ],
    ],
  ])('has the ten %s shades in order', (name, shades) => {
    expect(theme.colors?.[name]).toEqual(shades);
  });

  it('sets Fira Sans for text and headings, headings at weight 600', () => {
    expect(theme.fontFamily).toMatch(/^'Fira Sans',/);
    expect(theme.headings?.fontFamily).toBe(theme.fontFamily);
    expect(theme.headings?.fontWeight).toBe('600');
  });

  it('has the spacing steps and small corners', () => {
    expect(theme.spacing).toEqual({ xs: '8px', sm: '12px', md: '16px', lg: '24px', xl: '32px' });
    expect(theme.defaultRadius).toBe('sm');
  });

  it('publishes the frame colours and the primary shade as CSS variables', () => {
    renderWithProviders(<Button>Lưu</Button>);
    const css = Array.from(document.querySelectorAll('style'))
      .map((style) => style.textContent)
      .join('\n');
    expect(css).toContain('--app-bg: #F8FAFC');
    expect(css).toContain('--app-muted: #475569');
    expect(css).toContain('--app-border: #DBEAFE');
    expect(css).toContain('--mantine-color-dimmed: #475569');
    expect(css).toContain('--mantine-primary-color-filled: var(--mantine-color-navy-filled)');
    expect(css).toContain('--mantine-color-navy-filled: var(--mantine-color-navy-7)');
    expect(css).toContain('--mantine-color-navy-7: #1E40AF');
    expect(css).toContain('--mantine-heading-font-weight: 600');
    expect(document.documentElement).toHaveAttribute('data-mantine-color-scheme', 'light');
  });
});
