import { fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { renderWithProviders } from '../core/test-render';
import { PeriodFilter } from './PeriodFilter';

describe('PeriodFilter', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: new Date(2024, 4, 20, 10), shouldAdvanceTime: true });
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  function setup(from: string | undefined, to: string | undefined) {
    const onChange = vi.fn();
    renderWithProviders(<PeriodFilter from={from} to={to} onChange={onChange} />);
    return {
      onChange,
      from: screen.getByRole('textbox', { name: 'Từ ngày' }),
      to: screen.getByRole('textbox', { name: 'Đến ngày' }),
    };
  }

  it('shows "YYYY-MM-DD" values as DD/MM/YYYY and anything else as an empty field', () => {
    const { from, to } = setup('2024-03-05', '05/03/2024');
    expect(from).toHaveValue('05/03/2024');
    expect(from).toHaveAttribute('placeholder', 'Từ ngày');
    expect(to).toHaveValue('');
  });

  it('opens a Vietnamese calendar whose weeks start on Monday', async () => {
    const { from } = setup('2024-03-05', '2024-03-31');
    fireEvent.focus(from);
    expect(await screen.findByText('tháng 3 2024')).toBeInTheDocument();
    const weekdays = screen.getAllByRole('columnheader', { hidden: true });
    expect(weekdays.map((day) => day.textContent)).toEqual([
      'T2',
      'T3',
      'T4',
      'T5',
      'T6',
      'T7',
      'CN',
    ]);
  });

  it('hands on a typed date with the other value as it was', () => {
    const { onChange, to } = setup(undefined, '2024-05-01');
    fireEvent.change(to, { target: { value: '7/5/2024' } });
    expect(onChange).toHaveBeenLastCalledWith({ from: undefined, to: '2024-05-07' });
  });

  it('falls back to the first of the month or today when a date is cleared', () => {
    const { onChange, from, to } = setup('2024-03-05', '2024-03-31');
    fireEvent.change(from, { target: { value: '' } });
    expect(onChange).toHaveBeenLastCalledWith({ from: '2024-05-01', to: '2024-03-31' });
    fireEvent.change(to, { target: { value: '' } });
    expect(onChange).toHaveBeenLastCalledWith({ from: '2024-03-05', to: '2024-05-20' });
  });

  it('drops an unreadable entry when the field is left', () => {
    const { onChange, from } = setup('2024-03-05', '2024-03-31');
    fireEvent.focus(from);
    fireEvent.change(from, { target: { value: '31/02/2024' } });
    fireEvent.blur(from);
    expect(onChange).not.toHaveBeenCalled();
    expect(from).toHaveValue('05/03/2024');
  });
});
