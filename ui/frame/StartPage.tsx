import { Badge, Button, Card, Center, Group, Stack, Text, Title } from '@mantine/core';
import { IconLogout } from '@tabler/icons-react';
import { useNavigate } from '@tanstack/react-router';
import { useState } from 'react';

import { APP_TITLE } from '../core/app-identity';
import { roleLabel } from '../core/permissions';
import { useAuth } from '../core/session';
import { AppLogo } from './AppLogo';

/** The start page of a signed-in user: who is signed in, and the way out. */
export function StartPage() {
  const { user, logout } = useAuth();
  const navigate = useNavigate();
  const [leaving, setLeaving] = useState(false);
  if (!user) return null;

  const signOut = async () => {
    setLeaving(true);
    await logout();
    await navigate({ to: '/login' });
  };

  return (
    <Center mih="100vh" p="md" bg="var(--app-bg)">
      <Card withBorder shadow="xs" radius="sm" padding="xl" w={380} maw="100%">
        <Stack gap="md" align="center" ta="center">
          <AppLogo height={44} />
          <Title order={1} size="h3">
            {APP_TITLE}
          </Title>
          <Group gap="xs" justify="center">
            <Text size="sm" fw={500} data-testid="user-full-name">
              {user.fullName}
            </Text>
            <Badge variant="light" color="navy">
              {roleLabel(user.role)}
            </Badge>
          </Group>
          <Button
            variant="subtle"
            color="gray"
            leftSection={<IconLogout size={18} stroke={1.6} />}
            loading={leaving}
            onClick={() => void signOut()}
          >
            Đăng xuất
          </Button>
        </Stack>
      </Card>
    </Center>
  );
}
