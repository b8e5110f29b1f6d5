import { Table } from '@mantine/core';
import { screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import { renderWithProviders } from '../core/test-render';
import { NumTd, type NumTdProps } from './NumTd';

function renderCell(props: NumTdProps) {
  renderWithProviders(
    <Table>
      <Table.Tbody>
        <Table.Tr>
          <NumTd {...props} />
        </Table.Tr>
      </Table.Tbody>
    </Table>,
  );
  return screen.getByRole('cell');
}

describe('NumTd', () => {
  it('shows a negative quantity in red, right-aligned with even digits', () => {
    const cell = renderCell({ value: '-3', kind: 'qty', fw: 600 });
    expect(cell).toHaveTextContent('-3');
    expect(cell).toHaveStyle({
      color: '#DC2626',
      textAlign: 'right',
      fontVariantNumeric: 'tabular-nums',
      whiteSpace: 'nowrap',
      fontWeight: '600',
    });
  });

  it.each<[unknown, NumTdProps['kind'], string]>([
    ['', 'qty', '—'],
    [undefined, 'money', '—'],
    ['x', 'pct', '—'],
    ['1234567.5', 'money', '1.234.568'],
    ['12.5', 'pct', '12,50%'],
  ])('shows %j as %s: %j, not in red', (value, kind, text) => {
    const cell = renderCell({ value, kind });
    expect(cell).toHaveTextContent(text);
    expect(cell.style.color).toBe('');
  });
});
