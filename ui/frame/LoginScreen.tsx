import {
  Alert,
  Box,
  Button,
  Card,
  Center,
  Group,
  Loader,
  PasswordInput,
  Stack,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { IconAlertCircleFilled, IconAlertTriangleFilled } from '@tabler/icons-react';
import { useNavigate } from '@tanstack/react-router';
import { useEffect, useState, type SubmitEvent } from 'react';

import { getApiUrl } from '../core/api-client';
import { APP_TITLE } from '../core/app-identity';
import { useAuth } from '../core/session';
import { ServerSettingsButton } from '../settings/ServerSettingsDialog';
import { AppLogo } from './AppLogo';
import { FloatingTitleBar } from './FloatingTitleBar';
import { useConnectionCheck } from './use-connection-check';

interface FieldErrors {
  login?: string;
  password?: string;
}

function validate(login: string, password: string): FieldErrors {
  const errors: FieldErrors = {};
  if (login.trim() === '') errors.login = 'Nhập tài khoản hoặc email';
  // A password may consist of spaces, so it is not trimmed.
  if (password === '') errors.password = 'Nhập mật khẩu';
  return errors;
}

/**
 * The address to open after signing in. Only an address inside the program
 * is followed: anything else (another site, a protocol-relative address)
 * would let a crafted link send the user elsewhere, so it falls back to the
 * start page.
 */
export function signedInTarget(redirect: string | undefined): string {
  if (!redirect?.startsWith('/')) return '/';
  if (redirect.startsWith('//') || redirect.startsWith('/\\')) return '/';
  return redirect;
}

export interface LoginScreenProps {
  /** The in-app address that was asked for before signing in. */
  redirect?: string | undefined;
}

/** The sign-in screen, with the server connection warning and the server settings. */
export function LoginScreen({ redirect }: LoginScreenProps) {
  const { user, login } = useAuth();
  const navigate = useNavigate();
  const connection = useConnectionCheck();
  const [name, setName] = useState('');
  const [password, setPassword] = useState('');
  const [fieldErrors, setFieldErrors] = useState<FieldErrors>({});
  const [failure, setFailure] = useState<string | undefined>(undefined);
  const [busy, setBusy] = useState(false);

  const signedIn = user !== null && user !== undefined;
  useEffect(() => {
    if (signedIn) void navigate({ href: signedInTarget(redirect), replace: true });
  }, [signedIn, navigate, redirect]);

  const submit = async (event: SubmitEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busy) return;
    const errors = validate(name, password);
    setFieldErrors(errors);
    if (errors.login !== undefined || errors.password !== undefined) return;
    setBusy(true);
    setFailure(undefined);
    const message = await login(name, password);
    setBusy(false);
    setFailure(message);
  };

  const failedCheck = connection.result?.ok === false ? connection.result.message : undefined;

  return (
    <>
      <FloatingTitleBar />
      <Center mih="100vh" p="md" bg="var(--app-bg)">
        <Card withBorder shadow="xs" radius="sm" padding="xl" w={380} maw="100%">
          <Stack gap="md">
            <Stack gap={4} align="center" ta="center">
              <Box mb="md">
                <AppLogo height={44} />
              </Box>
              <Title order={1} size="h3">
                {APP_TITLE}
              </Title>
              <Text size="sm" c="var(--app-muted)">
                Đăng nhập bằng tài khoản được cấp.
              </Text>
            </Stack>

            {failedCheck !== undefined && (
              <Stack gap="xs" align="flex-start">
                <Alert
                  w="100%"
                  color="amber"
                  variant="light"
                  icon={<IconAlertTriangleFilled size={20} />}
                  title="Không kết nối được máy chủ API"
                >
                  {failedCheck} (<span style={{ overflowWrap: 'anywhere' }}>{getApiUrl()}</span>).
                  Hãy kiểm tra kết nối hoặc đổi cấu hình máy chủ.
                </Alert>
                {/* Busy, yet still clickable: a second press starts a fresh check
                    and the one still running is cancelled. */}
                <Button
                  size="xs"
                  color="amber"
                  variant="light"
                  aria-busy={connection.running}
                  leftSection={connection.running ? <Loader size={12} color="amber" /> : undefined}
                  onClick={connection.recheck}
                >
                  Kiểm tra lại
                </Button>
              </Stack>
            )}

            <form noValidate onSubmit={(event) => void submit(event)}>
              <Stack gap="sm">
                <TextInput
                  label="Tài khoản hoặc email"
                  withAsterisk
                  autoComplete="username"
                  autoFocus
                  value={name}
                  error={fieldErrors.login}
                  onChange={(event) => {
                    setName(event.currentTarget.value);
                  }}
                />
                <PasswordInput
                  label="Mật khẩu"
                  withAsterisk
                  autoComplete="current-password"
                  value={password}
                  error={fieldErrors.password}
                  onChange={(event) => {
                    setPassword(event.currentTarget.value);
                  }}
                />
                {failure !== undefined && (
                  <Alert color="red" variant="light" icon={<IconAlertCircleFilled size={20} />}>
                    {failure}
                  </Alert>
                )}
                <Button type="submit" fullWidth loading={busy} mt="xs">
                  Đăng nhập
                </Button>
              </Stack>
            </form>

            <Group justify="center">
              <ServerSettingsButton label="Cấu hình máy chủ" />
            </Group>
          </Stack>
        </Card>
      </Center>
    </>
  );
}
