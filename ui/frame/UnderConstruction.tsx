import { Paper, Stack, Text, ThemeIcon } from '@mantine/core';
import { IconTool } from '@tabler/icons-react';

import { PageHeader } from './PageHeader';

export const UNDER_CONSTRUCTION_TEXT = 'Chức năng đang được xây dựng';

export interface UnderConstructionProps {
  /** The menu title of the screen that will stand here. */
  title: string;
}

/** Stands in for a screen that is not built yet, under its menu title. */
export function UnderConstruction({ title }: UnderConstructionProps) {
  return (
    <>
      <PageHeader title={title} />
      <Paper withBorder radius="sm" py={48} px="lg" style={{ borderColor: 'var(--app-border)' }}>
        <Stack align="center" gap="sm">
          <ThemeIcon variant="light" color="navy" size={48} radius="xl">
            <IconTool size={26} stroke={1.6} />
          </ThemeIcon>
          <Text c="var(--app-muted)">{UNDER_CONSTRUCTION_TEXT}</Text>
        </Stack>
      </Paper>
    </>
  );
}

/** A route component showing `UnderConstruction` with the given title. */
export function underConstruction(title: string) {
  const Screen = () => <UnderConstruction title={title} />;
  Screen.displayName = `UnderConstruction(${title})`;
  return Screen;
}
