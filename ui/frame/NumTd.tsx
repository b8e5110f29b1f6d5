import { Table } from '@mantine/core';
import type { CSSProperties } from 'react';

import { formatNumberCell, type NumberKind } from '../core/format';

export interface NumTdProps {
  /** A decimal text or a number; absent and empty values show "—". */
  value: unknown;
  kind: NumberKind;
  fw?: CSSProperties['fontWeight'];
}

function numberStyle(negative: boolean, fw: NumTdProps['fw']): CSSProperties {
  return {
    textAlign: 'right',
    fontVariantNumeric: 'tabular-nums',
    whiteSpace: 'nowrap',
    ...(negative ? { color: '#DC2626' } : {}),
    ...(fw !== undefined ? { fontWeight: fw } : {}),
  };
}

/**
 * The number cell of tables: a quantity with up to 4 decimals, money, or a
 * percentage with 2 decimals; right-aligned, digits of equal width, never
 * wrapped, and red below zero.
 */
export function NumTd({ value, kind, fw }: NumTdProps) {
  const { text, negative } = formatNumberCell(value, kind);
  return <Table.Td style={numberStyle(negative, fw)}>{text}</Table.Td>;
}

/**
 * The same figure for a cell that already exists, such as the cell of a
 * numeric DataTable column.
 */
export function NumText({ value, kind, fw }: NumTdProps) {
  const { text, negative } = formatNumberCell(value, kind);
  return <span style={numberStyle(negative, fw)}>{text}</span>;
}
