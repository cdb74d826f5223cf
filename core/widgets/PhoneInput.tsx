// Phone number field with a country picker, and the phone validity test views run before saving.
import PhoneNumberField from 'react-phone-number-input';
import flags from 'react-phone-number-input/flags';
import 'react-phone-number-input/style.css';
import { getExampleNumber, parsePhoneNumberFromString } from 'libphonenumber-js';
import mobileExamples from 'libphonenumber-js/mobile/examples';

export const PHONE_DEFAULT_COUNTRY = 'PK';
export const INVALID_PHONE_TEXT = '⚠️ Invalid phone format';

/**
 * True for the empty text, or for an E.164 number that is possible and valid for its
 * country and whose national number is within one digit of the length of that
 * country's example mobile number (when the country is known).
 */
export function isPhoneValid(value: string | null | undefined): boolean {
  if (!value) return true;
  const number = parsePhoneNumberFromString(value);
  if (!number || !number.isPossible() || !number.isValid()) return false;
  if (!number.country) return true;
  const example = getExampleNumber(number.country, mobileExamples);
  if (!example) return true;
  return Math.abs(number.nationalNumber.length - example.nationalNumber.length) <= 1;
}

export interface PhoneInputProps {
  /** E.164 text, or empty. */
  value: string;
  /** Receives the E.164 text, or '' when the field is cleared. */
  onChange: (value: string) => void;
  /** Forces the red outline (the view's own error). */
  error?: boolean;
  id?: string;
  name?: string;
  placeholder?: string;
  disabled?: boolean;
  className?: string;
  'aria-label'?: string;
}

export function PhoneInput({
  value,
  onChange,
  error = false,
  id,
  name,
  placeholder,
  disabled,
  className = '',
  'aria-label': ariaLabel,
}: PhoneInputProps) {
  const invalid = !isPhoneValid(value);
  const red = invalid || error;
  return (
    <div className={className}>
      <PhoneNumberField
        value={value || undefined}
        onChange={(next) => onChange(next ?? '')}
        defaultCountry={PHONE_DEFAULT_COUNTRY}
        flags={flags}
        id={id}
        name={name}
        placeholder={placeholder}
        disabled={disabled}
        aria-label={ariaLabel}
        aria-invalid={red || undefined}
        className={`flex items-center gap-2 rounded-md border bg-white px-3 py-2 text-sm dark:bg-gray-800 ${
          red
            ? 'border-red-500 ring-1 ring-red-500'
            : 'border-gray-300 focus-within:border-blue-500 focus-within:ring-1 focus-within:ring-blue-500 dark:border-gray-600'
        } ${disabled ? 'opacity-60' : ''}`}
        numberInputProps={{
          className:
            'min-w-0 flex-1 bg-transparent text-gray-900 placeholder-gray-400 outline-none dark:text-gray-100 dark:placeholder-gray-500',
        }}
        countrySelectProps={{ className: 'dark:bg-gray-800 dark:text-gray-100' }}
      />
      {invalid && <p className="mt-1 text-xs text-red-600 dark:text-red-400">{INVALID_PHONE_TEXT}</p>}
    </div>
  );
}
