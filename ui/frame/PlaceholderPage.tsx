import { Box, Card, Center, Group, Stack, Text, ThemeIcon, Title } from '@mantine/core';
import { IconBuildingWarehouse } from '@tabler/icons-react';
import { useEffect, useState } from 'react';

import { getApiUrl, isServerUp } from '../core/api-url';
import { APP_TITLE } from '../core/app-identity';

type ServerState = 'checking' | 'up' | 'down';

const STATUS_TEXT: Record<ServerState, string> = {
  checking: 'Máy chủ: đang kiểm tra…',
  up: 'Máy chủ: đang hoạt động',
  down: 'Máy chủ: không kết nối được',
};

const STATUS_COLOR: Record<ServerState, string> = {
  checking: 'gray.5',
  up: 'teal.6',
  down: 'red.6',
};

function useServerState(apiUrl: string): ServerState {
  const [state, setState] = useState<ServerState>('checking');
  useEffect(() => {
    // The check is abandoned when the page goes away, so a late answer never
    // updates a page that is no longer shown.
    const controller = new AbortController();
    void isServerUp(apiUrl, controller.signal).then((up) => {
      if (!controller.signal.aborted) setState(up ? 'up' : 'down');
    });
    return () => {
      controller.abort();
    };
  }, [apiUrl]);
  return state;
}

/** The start page shown until the screens of the program are in place. */
export function PlaceholderPage() {
  const [apiUrl] = useState(getApiUrl);
  const state = useServerState(apiUrl);

  return (
    <Center mih="100vh" p="md" bg="var(--app-bg)">
      <Card withBorder shadow="sm" radius="md" padding="xl" w="100%" maw={480}>
        <Stack gap="lg" align="center" ta="center">
          <ThemeIcon size={64} radius="md" variant="light">
            <IconBuildingWarehouse size={36} stroke={1.6} />
          </ThemeIcon>
          <Stack gap={4} align="center">
            <Title order={1} size="h2">
              {APP_TITLE}
            </Title>
            <Text c="var(--app-muted)">Hệ thống quản lý kho đang được xây dựng.</Text>
          </Stack>
          <Stack
            gap={4}
            align="center"
            pt="md"
            w="100%"
            style={{ borderTop: '1px solid var(--app-border)' }}
          >
            <Group gap="xs" wrap="nowrap">
              <Box
                aria-hidden
                w={10}
                h={10}
                bg={STATUS_COLOR[state]}
                style={{ borderRadius: '50%', flexShrink: 0 }}
              />
              <Text fw={500} data-testid="server-status" aria-live="polite">
                {STATUS_TEXT[state]}
              </Text>
            </Group>
            <Text size="sm" c="var(--app-muted)" style={{ wordBreak: 'break-all' }}>
              {apiUrl}
            </Text>
          </Stack>
        </Stack>
      </Card>
    </Center>
  );
}
