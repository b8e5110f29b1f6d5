import { ActionIcon, Button, Group, Modal, Stack, Text, TextInput, Tooltip } from '@mantine/core';
import { IconSettings } from '@tabler/icons-react';
import { useState, type SubmitEvent } from 'react';

import { getApiUrl, normalizeApiUrl, tokenStore } from '../core/api-client';
import { reloadProgram, saveApiUrl, validateApiUrl } from './server-address';

const TITLE = 'Cấu hình máy chủ';
const SAVE_FAILED = 'Không lưu được cấu hình';

export interface ServerSettingsDialogProps {
  opened: boolean;
  onClose: () => void;
}

/**
 * Lets the user choose the Warehouse API server. Choosing another server
 * signs the user out and reloads the program, so that nothing read from the
 * old server stays on screen or in the cache.
 */
export function ServerSettingsDialog({ opened, onClose }: ServerSettingsDialogProps) {
  const [address, setAddress] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  // Every opening starts from the address in use, with no error left over
  // from an earlier attempt.
  const [shownOpen, setShownOpen] = useState(false);
  if (opened !== shownOpen) {
    setShownOpen(opened);
    if (opened) {
      setAddress(getApiUrl());
      setError(null);
      setSaving(false);
    }
  }

  const close = () => {
    if (!saving) onClose();
  };

  const submit = async (event: SubmitEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (saving) return;
    const checked = validateApiUrl(address);
    if (!checked.ok) {
      setError(checked.message);
      return;
    }
    const previous = normalizeApiUrl(getApiUrl());
    setSaving(true);
    try {
      const saved = await saveApiUrl(checked.url);
      if (saved !== previous) {
        // The token belongs to the old server and must never be sent to the
        // new one; the reload then starts again at the sign-in screen. The
        // dialog stays in its saving state until the page goes away.
        await tokenStore.clear();
        reloadProgram();
        return;
      }
      setSaving(false);
      onClose();
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : '';
      setError(message === '' ? SAVE_FAILED : message);
      setSaving(false);
    }
  };

  return (
    <Modal
      opened={opened}
      onClose={close}
      title={TITLE}
      centered
      withCloseButton={!saving}
      closeOnEscape={!saving}
      closeOnClickOutside={!saving}
    >
      <form noValidate onSubmit={(event) => void submit(event)}>
        <Stack gap="md">
          <TextInput
            data-autofocus
            label="Địa chỉ API"
            withAsterisk
            aria-required
            description="Ví dụ: http://192.168.1.10:3000"
            value={address}
            error={error}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => {
              setAddress(event.currentTarget.value);
              setError(null);
            }}
          />
          <Text size="sm" c="dimmed">
            Đổi máy chủ sẽ đăng xuất và tải lại ứng dụng.
          </Text>
          <Group justify="flex-end" gap="sm">
            <Button variant="default" disabled={saving} onClick={close}>
              Huỷ
            </Button>
            <Button type="submit" loading={saving}>
              Lưu
            </Button>
          </Group>
        </Stack>
      </form>
    </Modal>
  );
}

export interface ServerSettingsButtonProps {
  /** With a text, a small text button; without, a grey icon button with a tooltip. */
  label?: string;
}

/** Opens the server settings; used on the sign-in screen and in the frame header. */
export function ServerSettingsButton({ label }: ServerSettingsButtonProps) {
  const [opened, setOpened] = useState(false);
  const open = () => {
    setOpened(true);
  };

  return (
    <>
      {label === undefined ? (
        <Tooltip label={TITLE}>
          <ActionIcon variant="subtle" color="gray" size="lg" aria-label={TITLE} onClick={open}>
            <IconSettings size={20} stroke={1.6} />
          </ActionIcon>
        </Tooltip>
      ) : (
        <Button
          variant="subtle"
          size="sm"
          leftSection={<IconSettings size={16} stroke={1.6} />}
          onClick={open}
        >
          {label}
        </Button>
      )}
      <ServerSettingsDialog
        opened={opened}
        onClose={() => {
          setOpened(false);
        }}
      />
    </>
  );
}
