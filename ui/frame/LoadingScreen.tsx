import { Center, Loader } from '@mantine/core';

import { FloatingTitleBar } from './FloatingTitleBar';

/** Covers the window while the session restores at start. */
export function LoadingScreen() {
  return (
    <>
      <FloatingTitleBar />
      <Center mih="100vh" bg="var(--app-bg)">
        <Loader role="status" aria-label="Đang tải" />
      </Center>
    </>
  );
}
