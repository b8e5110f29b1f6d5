import { Alert, Button, Stack, Text } from '@mantine/core';
import { IconAlertCircleFilled } from '@tabler/icons-react';

import { errorMessage } from '../core/api-client';

export interface LoadFailureProps {
  title: string;
  error: unknown;
  /** True while the retry runs; the button then shows as busy. */
  retrying: boolean;
  onRetry: () => void;
}

/** A read that failed: its title, the error's text and "Thử lại". */
export function LoadFailure({ title, error, retrying, onRetry }: LoadFailureProps) {
  return (
    <Alert color="red" variant="light" title={title} icon={<IconAlertCircleFilled size={20} />}>
      <Stack gap="xs" align="flex-start">
        <Text size="sm">{errorMessage(error)}</Text>
        <Button size="xs" variant="light" color="red" loading={retrying} onClick={onRetry}>
          Thử lại
        </Button>
      </Stack>
    </Alert>
  );
}
