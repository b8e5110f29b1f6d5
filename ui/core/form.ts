import { ApiError, UNEXPECTED_MESSAGE } from './api-client';

// How forms check their values and report a refused save. Rules run when the
// form is submitted; every failing field shows its message under itself and
// nothing is sent while one fails. Editing a field removes its message.

/** The message of a record code that breaks the code rule; also shown for an empty code. */
export const CODE_RULE_MESSAGE = 'Mã 1–30 ký tự: chữ, số, . _ -';

const CODE = /^[A-Z0-9._-]{1,30}$/;

/**
 * The rule for the codes of products, product groups, warehouses and
 * partners: trimmed and in upper case, 1 to 30 capital letters A–Z, digits,
 * ".", "_" or "-". Only the check uses that form; the request carries the
 * code as typed, and normalising the stored code is the server's concern.
 * Gives the message to show, or null when the code passes.
 */
export function codeRule(value: string | null | undefined): string | null {
  return CODE.test((value ?? '').trim().toUpperCase()) ? null : CODE_RULE_MESSAGE;
}

/** A rule of one field: the message to show, or null (or undefined) when the value passes. */
export type FieldRule<Value, Values> = (value: Value, values: Values) => string | null | undefined;

export type FieldRules<Values> = { [K in keyof Values]?: FieldRule<Values[K], Values> };

/** A rule that fails with `message` when a text is empty once trimmed. */
export function requiredText(message: string): FieldRule<string | null | undefined, unknown> {
  return (value) => ((value ?? '').trim() === '' ? message : null);
}

/** Runs every rule and gives the messages of the failing fields, by field name. */
export function validateFields<Values extends object>(
  values: Values,
  rules: FieldRules<Values>,
): Record<string, string> {
  const errors: Record<string, string> = {};
  for (const field of Object.keys(rules) as (keyof Values & string)[]) {
    const message = rules[field]?.(values[field], values);
    if (message !== null && message !== undefined) errors[field] = message;
  }
  return errors;
}

/** The messages without the one of `field`, as when the user edits that field. */
export function withoutFieldError(
  errors: Readonly<Record<string, string>>,
  field: string,
): Record<string, string> {
  if (!(field in errors)) return errors;
  return Object.fromEntries(Object.entries(errors).filter(([name]) => name !== field));
}

/** What a form's fields are bound to: its values, their messages and the one way to change a value. */
export interface FieldBinding<Values> {
  values: Values;
  errors: Readonly<Record<string, string>>;
  set: <K extends keyof Values & string>(field: K, value: Values[K]) => void;
}

/** The names of the fields whose values are of type `T`. */
type FieldsOf<Values, T> = {
  [K in keyof Values]: Values[K] extends T ? K : never;
}[keyof Values] &
  string;

/**
 * Value, message and change handler of a text field, spread on a TextInput
 * or a Textarea; the text is kept as typed.
 */
export function textField<Values>(form: FieldBinding<Values>, field: FieldsOf<Values, string>) {
  return {
    value: form.values[field] as string,
    error: form.errors[field],
    onChange: (event: { currentTarget: { value: string } }) => {
      form.set(field, event.currentTarget.value as Values[typeof field]);
    },
  };
}

/** State, message and change handler of a yes/no field, spread on a Switch or a Checkbox. */
export function checkedField<Values>(form: FieldBinding<Values>, field: FieldsOf<Values, boolean>) {
  return {
    checked: form.values[field] as boolean,
    error: form.errors[field],
    onChange: (event: { currentTarget: { checked: boolean } }) => {
      form.set(field, event.currentTarget.checked as Values[typeof field]);
    },
  };
}

export interface FormErrorMapping {
  /**
   * The fields the form shows messages under, by name, or a test of a name.
   * An issue naming anything else joins the message at the top of the form.
   * When not given, every issue goes under the field its path names.
   */
  fields?: readonly string[] | ((field: string) => boolean);
  /**
   * Request paths the form shows under a field of another name, as a table
   * or as a function that gives each path's field (the path itself when it
   * is not renamed).
   */
  paths?: Readonly<Record<string, string>> | ((path: string) => string);
}

export interface FormErrors {
  /** The message at the top of the form, for FormError. */
  formError: string;
  /** The messages under the fields, by field name (or request path). */
  fieldErrors: Record<string, string>;
}

/**
 * What a form shows for a failed save. A refusal of the server gives its
 * message at the top and each issue's message under the field its path
 * names (renamed by `mapping`, which may also be just the renaming function); issues that name no field of the form are added to the message at
 * the top, each on its own line, so none is lost. Any other failure gives
 * "Đã có lỗi xảy ra".
 */
export function formErrorsOf(
  error: unknown,
  mapping: FormErrorMapping | ((path: string) => string) = {},
): FormErrors {
  if (!(error instanceof ApiError)) return { formError: UNEXPECTED_MESSAGE, fieldErrors: {} };
  const { fields, paths } = typeof mapping === 'function' ? { paths: mapping } : mapping;
  const fieldOf = (path: string) =>
    typeof paths === 'function' ? paths(path) : (paths?.[path] ?? path);
  const shows = (field: string) =>
    fields === undefined || (typeof fields === 'function' ? fields(field) : fields.includes(field));

  const fieldErrors: Record<string, string> = {};
  const lines = [error.message];
  for (const issue of error.issues ?? []) {
    const field = fieldOf(issue.path);
    if (shows(field)) {
      // The first complaint about a field is the one shown under it.
      fieldErrors[field] ??= issue.message;
    } else if (!lines.includes(issue.message)) {
      lines.push(issue.message);
    }
  }
  return { formError: lines.filter((line) => line !== '').join('\n'), fieldErrors };
}
