import { Stack, Text, Title } from '@mantine/core';
import type { ReactNode } from 'react';

export interface PageHeaderProps {
  title: ReactNode;
  description?: ReactNode;
}

/**
 * The top of every screen: its title as the page's first-level heading, drawn
 * at third-level size so that it does not outshout the frame, and an optional
 * line of explanation below it.
 */
export function PageHeader({ title, description }: PageHeaderProps) {
  return (
    <Stack gap={4} mb="md">
      <Title order={1} size="h3">
        {title}
      </Title>
      {description !== undefined && (
        <Text size="sm" c="var(--app-muted)">
          {description}
        </Text>
      )}
    </Stack>
  );
}
