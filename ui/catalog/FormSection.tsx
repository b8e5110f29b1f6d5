import { Group, Paper, Title } from '@mantine/core';
import type { ReactNode } from 'react';

export interface FormSectionProps {
  title: string;
  action?: ReactNode;
  children: ReactNode;
}

/** One titled part of the product form or of its read-only view. */
export function FormSection({ title, action, children }: FormSectionProps) {
  return (
    <Paper withBorder p="md">
      <Group justify="space-between" mb="sm">
        <Title order={2} size="h5">
          {title}
        </Title>
        {action}
      </Group>
      {children}
    </Paper>
  );
}
