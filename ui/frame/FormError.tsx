import { Alert } from '@mantine/core';
import { IconAlertCircleFilled } from '@tabler/icons-react';

export interface FormErrorProps {
  message?: string | null | undefined;
}

/** The failure at the top of a form: a red alert, or nothing when there is no message. */
export function FormError({ message }: FormErrorProps) {
  if (message === undefined || message === null || message === '') return null;
  return (
    <Alert
      color="red"
      icon={<IconAlertCircleFilled />}
      role="alert"
      // Issues the form cannot place under a field arrive as further lines.
      style={{ whiteSpace: 'pre-line' }}
    >
      {message}
    </Alert>
  );
}
