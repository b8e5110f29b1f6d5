import { useState } from 'react';

import { withoutFieldError } from '../core/form';

/** Messages under a form's fields, by field path. */
export type FieldErrors = Readonly<Record<string, string>>;

/**
 * The messages under a form's fields. Editing a field removes its own
 * message; the others stay until the next submit.
 */
export function useFieldErrors() {
  const [errors, setErrors] = useState<FieldErrors>({});
  const clearError = (field: string) => {
    setErrors((current) => withoutFieldError(current, field));
  };
  return { errors, setErrors, clearError };
}
