import { ActionIcon, NumberInput, Select, Stack, Table, Text } from '@mantine/core';
import { IconTrash } from '@tabler/icons-react';

import type { NumberValue, UomRowValues } from './product-values';
import type { FieldErrors } from './use-field-errors';

/** A choice of a select: the id as text and the text shown. */
export interface Option {
  value: string;
  label: string;
}

// Number fields read and write the Vietnamese way: "." between thousands and
// "," before the decimals. Only "," may start the decimals: left to itself the
// field would also take a typed "." as the decimal comma, and "150.000" would
// become 150.
export const NUMBER_FORMAT = {
  thousandSeparator: '.',
  decimalSeparator: ',',
  allowedDecimalSeparators: [','],
};

export interface AlternateUnitsTableProps {
  rows: UomRowValues[];
  units: Option[];
  baseUomId: string;
  errors: FieldErrors;
  onChange: (key: number, change: Partial<UomRowValues>, field: 'uomId' | 'factor') => void;
  onRemove: (key: number) => void;
}

/** The editable rows of alternate units, each with its unit, factor and delete button. */
export function AlternateUnitsTable({
  rows,
  units,
  baseUomId,
  errors,
  onChange,
  onRemove,
}: AlternateUnitsTableProps) {
  return (
    <Stack gap={6}>
      <Table withTableBorder verticalSpacing={6}>
        <Table.Thead>
          <Table.Tr>
            <Table.Th>ĐVT</Table.Th>
            <Table.Th w={220}>Hệ số</Table.Th>
            <Table.Th w={48} aria-label="Xóa" />
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {rows.length === 0 && <NoAlternateUnitsRow columns={3} />}
          {rows.map((row, index) => {
            // Every unit but the base unit and those chosen in other rows.
            const taken = new Set(
              rows.filter((other) => other.key !== row.key).map((o) => o.uomId),
            );
            const choices = units.filter(
              (unit) => unit.value !== baseUomId && !taken.has(unit.value),
            );
            return (
              <Table.Tr key={row.key}>
                <Table.Td>
                  <Select
                    aria-label="ĐVT phụ"
                    placeholder="Chọn ĐVT"
                    searchable
                    data={choices}
                    value={row.uomId === '' ? null : row.uomId}
                    error={errors[`uoms.${index}.uomId`]}
                    onChange={(value) => {
                      onChange(row.key, { uomId: value ?? '' }, 'uomId');
                    }}
                  />
                </Table.Td>
                <Table.Td>
                  <NumberInput
                    aria-label="Hệ số"
                    {...NUMBER_FORMAT}
                    decimalScale={6}
                    min={0}
                    hideControls
                    value={row.factor}
                    error={errors[`uoms.${index}.factor`]}
                    onChange={(value: NumberValue) => {
                      onChange(row.key, { factor: value }, 'factor');
                    }}
                  />
                </Table.Td>
                <Table.Td>
                  <ActionIcon
                    color="red"
                    variant="subtle"
                    aria-label="Xóa ĐVT phụ"
                    onClick={() => {
                      onRemove(row.key);
                    }}
                  >
                    <IconTrash size={18} stroke={1.6} />
                  </ActionIcon>
                </Table.Td>
              </Table.Tr>
            );
          })}
        </Table.Tbody>
      </Table>
      <FactorRule />
    </Stack>
  );
}

/** The muted row of a table of alternate units that has none. */
export function NoAlternateUnitsRow({ columns }: { columns: number }) {
  return (
    <Table.Tr>
      <Table.Td colSpan={columns}>
        <Text size="sm" c="dimmed">
          Chưa có ĐVT phụ
        </Text>
      </Table.Td>
    </Table.Tr>
  );
}

/** How a factor reads, under every table of alternate units. */
export function FactorRule() {
  return (
    <Text size="xs" c="dimmed">
      1 [ĐVT phụ] = [hệ số] [ĐVT gốc]
    </Text>
  );
}
