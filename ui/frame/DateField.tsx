import '@mantine/dates/styles.css';
import 'dayjs/locale/vi';

import { DateInput, DatesProvider, type DateInputProps } from '@mantine/dates';

import { isIsoDate, parseDisplayDate, toIsoDate } from '../core/format';

/** How every date field shows its date. */
export const DATE_FORMAT = 'DD/MM/YYYY';

/** Vietnamese day and month names, weeks starting on Monday. */
export const DATES_SETTINGS = { locale: 'vi', firstDayOfWeek: 1 } as const;

export interface DateFieldProps extends Omit<
  DateInputProps,
  'value' | 'defaultValue' | 'onChange' | 'valueFormat' | 'dateParser'
> {
  /** The date as "YYYY-MM-DD"; anything else shows an empty field. */
  value: string | null | undefined;
  /** The new date as "YYYY-MM-DD", or undefined when the field was cleared. */
  onChange: (value: string | undefined) => void;
}

/**
 * The date field of every screen: shows and accepts "DD/MM/YYYY" (day and
 * month of one or two digits when typed), opens a Vietnamese calendar, and
 * hands its value on as "YYYY-MM-DD". On leaving the field its text shows the
 * current value again, so an unreadable entry is dropped.
 */
export function DateField({ value, onChange, ...rest }: DateFieldProps) {
  return (
    <DatesProvider settings={DATES_SETTINGS}>
      <DateInput
        {...rest}
        valueFormat={DATE_FORMAT}
        dateParser={parseDisplayDate}
        value={isIsoDate(value) ? value : null}
        onChange={(picked) => {
          onChange(toIsoDate(picked));
        }}
      />
    </DatesProvider>
  );
}
