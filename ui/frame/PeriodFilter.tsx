import { Group } from '@mantine/core';

import { firstOfMonth, today } from '../core/format';
import { DateField } from './DateField';

/** A period of reports and the audit log: two dates as "YYYY-MM-DD" texts, possibly absent. */
export interface Period {
  from: string | undefined;
  to: string | undefined;
}

export interface PeriodFilterProps {
  from?: string | undefined;
  to?: string | undefined;
  /** Called with both dates whenever one is picked or cleared. */
  onChange: (period: Period) => void;
}

/**
 * "Từ ngày" and "Đến ngày" side by side. A period never becomes open-ended
 * by clearing a field: a cleared start falls back to the first of the current
 * month and a cleared end to today.
 */
export function PeriodFilter({ from, to, onChange }: PeriodFilterProps) {
  return (
    <Group gap="sm" wrap="wrap" align="flex-end">
      <DateField
        w={150}
        clearable
        placeholder="Từ ngày"
        aria-label="Từ ngày"
        value={from}
        onChange={(picked) => {
          onChange({ from: picked ?? firstOfMonth(), to });
        }}
      />
      <DateField
        w={150}
        clearable
        placeholder="Đến ngày"
        aria-label="Đến ngày"
        value={to}
        onChange={(picked) => {
          onChange({ from, to: picked ?? today() });
        }}
      />
    </Group>
  );
}
