import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import type { QueryKey } from '@tanstack/react-query';
import { useState, type ReactNode, type SubmitEvent } from 'react';

import { formErrorsOf } from '../core/form';
import { useTrackedWrite } from '../core/query';
import { FormError } from '../frame/FormError';
import { useFieldErrors, type FieldErrors } from './use-field-errors';

/** What the fields of an editor dialog work with. */
export interface EditorFields<Values> {
  values: Values;
  /** Messages under the fields, by field name. */
  errors: FieldErrors;
  /** True when an existing row is edited, false when one is added. */
  editing: boolean;
  /** Changes one value and removes that field's message. */
  set: <K extends keyof Values & string>(field: K, value: Values[K]) => void;
  /** Removes one field's message, for a rule that concerns more than its own field. */
  clearError: (field: string) => void;
}

export interface CatalogEditorConfig<Row extends { id: number }, Values extends object> {
  titles: { add: string; edit: string };
  emptyValues: () => Values;
  valuesOf: (row: Row) => Values;
  /** Messages of the failing fields; nothing is sent while any is present. */
  validate: (values: Values) => FieldErrors;
  /** POST for a new entry (id undefined), PATCH for an existing one. */
  save: (id: number | undefined, values: Values) => Promise<unknown>;
  savedMessage: string;
  /** Key prefixes of every cached list of the entity. */
  invalidates: readonly QueryKey[];
  /** Dialog width; the partner dialog is wider than the others. */
  size?: string;
  renderFields: (fields: EditorFields<Values>) => ReactNode;
}

export interface CatalogEditor<Row> {
  openAdd: () => void;
  openEdit: (row: Row) => void;
  /** The dialog and its confirmation; render it once on the page. */
  element: ReactNode;
}

type Mode = { kind: 'closed' } | { kind: 'add' } | { kind: 'edit'; id: number };

interface SaveRequest<Values> {
  id: number | undefined;
  values: Values;
}

/**
 * The modal editor that the small catalog lists share: one dialog that adds
 * or edits a row, asks before throwing unsaved changes away, validates before
 * sending, and reports the server's refusals at the top and under the fields.
 */
export function useCatalogEditor<Row extends { id: number }, Values extends object>(
  config: CatalogEditorConfig<Row, Values>,
): CatalogEditor<Row> {
  const { titles, emptyValues, valuesOf, validate, save, savedMessage, invalidates } = config;
  const [mode, setMode] = useState<Mode>({ kind: 'closed' });
  const [values, setValues] = useState<Values>(emptyValues);
  const [clean, setClean] = useState<Values>(emptyValues);
  const { errors, setErrors, clearError } = useFieldErrors();
  const [formError, setFormError] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);

  const start = (next: Mode, start: Values) => {
    setFormError(null);
    setErrors({});
    setValues(start);
    setClean(start);
    setConfirming(false);
    setMode(next);
  };

  const reset = () => {
    start({ kind: 'closed' }, emptyValues());
  };

  const write = useTrackedWrite<unknown, SaveRequest<Values>>({
    write: ({ id, values: sent }) => save(id, sent),
    invalidates,
    onSuccess: () => {
      reset();
      notifications.show({ color: 'green', message: savedMessage });
    },
  });

  const dirty = JSON.stringify(values) !== JSON.stringify(clean);
  const saving = write.isPending;

  const requestClose = () => {
    if (saving) return;
    if (dirty) setConfirming(true);
    else reset();
  };

  const submit = (event: SubmitEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (saving || mode.kind === 'closed') return;
    const failing = validate(values);
    setErrors(failing);
    if (Object.keys(failing).length > 0) return;
    setFormError(null);
    write.mutate(
      { id: mode.kind === 'edit' ? mode.id : undefined, values },
      {
        onError: (error) => {
          // An issue about anything the dialog has no field for joins the
          // message at the top, so that none goes unseen.
          const shown = formErrorsOf(error, { fields: Object.keys(values) });
          setFormError(shown.formError);
          setErrors(shown.fieldErrors);
        },
      },
    );
  };

  const fields: EditorFields<Values> = {
    values,
    errors,
    editing: mode.kind === 'edit',
    set: (field, value) => {
      setValues((current) => ({ ...current, [field]: value }));
      clearError(field);
    },
    clearError,
  };

  const element = (
    <>
      <Modal
        opened={mode.kind !== 'closed'}
        onClose={requestClose}
        title={mode.kind === 'edit' ? titles.edit : titles.add}
        centered
        size={config.size ?? 'md'}
        styles={{ title: { fontWeight: 600 } }}
        closeOnEscape={!confirming}
        closeOnClickOutside={!confirming}
      >
        <form onSubmit={submit}>
          <Stack gap="md">
            <FormError message={formError} />
            {config.renderFields(fields)}
            <Group justify="flex-end" gap="sm">
              <Button variant="default" onClick={requestClose} disabled={saving}>
                Hủy
              </Button>
              <Button type="submit" loading={saving}>
                Lưu
              </Button>
            </Group>
          </Stack>
        </form>
      </Modal>
      <DiscardConfirm
        opened={confirming}
        onDiscard={reset}
        onStay={() => {
          setConfirming(false);
        }}
      />
    </>
  );

  return {
    openAdd: () => {
      start({ kind: 'add' }, emptyValues());
    },
    openEdit: (row) => {
      start({ kind: 'edit', id: row.id }, valuesOf(row));
    },
    element,
  };
}

interface DiscardConfirmProps {
  opened: boolean;
  onDiscard: () => void;
  onStay: () => void;
}

/** Asks before unsaved changes are thrown away. */
export function DiscardConfirm({ opened, onDiscard, onStay }: DiscardConfirmProps) {
  return (
    <Modal
      opened={opened}
      onClose={onStay}
      title="Bỏ thay đổi?"
      centered
      size="sm"
      zIndex={300}
      styles={{ title: { fontWeight: 600 } }}
    >
      <Stack gap="md">
        <Text size="sm">Các thay đổi chưa lưu sẽ mất.</Text>
        <Group justify="flex-end" gap="sm">
          <Button variant="default" onClick={onStay}>
            Ở lại
          </Button>
          <Button color="red" onClick={onDiscard}>
            Bỏ thay đổi
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
