// Tests of the phone field and its validity rule.
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { INVALID_PHONE_TEXT, PhoneInput, isPhoneValid } from './PhoneInput';


describe('isPhoneValid', () => {
  it.each([
    ['', true, 'empty value'],
    ['+923001234567', true, 'PK mobile, same length as the example'],
    ['+9221123456789', true, 'PK, one digit longer than the example'],
    ['+12015550123', true, 'US'],
    ['+447400123456', true, 'GB mobile'],
    ['+80012345678', true, 'valid number without a country'],
    ['+92300123456', false, 'PK, not a valid number'],
    ['+9297643590', false, 'PK, valid but two digits shorter than the example'],
    ['+4420123456', false, 'GB, not possible'],
    ['12345', false, 'not E.164'],
  ])('%s → %s (%s)', (value, expected) => {
    expect(isPhoneValid(value)).toBe(expected);
  });
});

function Harness({ initial = '', onValue }: { initial?: string; onValue: (v: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <PhoneInput
      aria-label="Phone"
      value={value}
      onChange={(v) => {
        setValue(v);
        onValue(v);
      }}
    />
  );
}

describe('PhoneInput', () => {
  it('turns a Pakistani national number into E.164 and shows no warning', async () => {
    const onValue = vi.fn();
    render(<Harness onValue={onValue} />);
    await userEvent.type(screen.getByLabelText('Phone'), '03001234567');
    expect(onValue).toHaveBeenLastCalledWith('+923001234567');
    expect(screen.queryByText(INVALID_PHONE_TEXT)).toBeNull();
  });

  it('reports the empty text when cleared', async () => {
    const onValue = vi.fn();
    render(<Harness initial="+923001234567" onValue={onValue} />);
    await userEvent.clear(screen.getByLabelText('Phone'));
    expect(onValue).toHaveBeenLastCalledWith('');
  });

  it('warns about an invalid value and marks the field', () => {
    render(<PhoneInput aria-label="Phone" value="+9297643590" onChange={() => {}} />);
    expect(screen.getByText('⚠️ Invalid phone format')).toBeTruthy();
    expect(screen.getByLabelText('Phone').getAttribute('aria-invalid')).toBe('true');
  });

  it('lets the view force the error outline on a valid value', () => {
    const { rerender } = render(<PhoneInput aria-label="Phone" value="+923001234567" onChange={() => {}} />);
    expect(screen.getByLabelText('Phone').getAttribute('aria-invalid')).toBeNull();
    rerender(<PhoneInput aria-label="Phone" value="+923001234567" onChange={() => {}} error />);
    expect(screen.getByLabelText('Phone').getAttribute('aria-invalid')).toBe('true');
    expect(screen.queryByText(INVALID_PHONE_TEXT)).toBeNull();
  });
});
